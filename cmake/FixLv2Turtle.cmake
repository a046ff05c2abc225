# Corrects the Turtle files that JUCE 7's LV2 helper writes into the bundle, so
# that they validate against the LV2 vocabulary (sord_validate) and hosts
# show no bogus details. Run after the helper, with -DBUNDLE=<path to .lv2>
# -DURI=<the plug-in's URI>.
#
# What the helper gets wrong:
#  - an empty maker homepage and e-mail (<>), which resolve to the Turtle
#    file itself, so hosts show a file path as the author's e-mail;
#  - the plug-in uses doap properties without being typed as a doap:Project;
#  - the UI lists ui:noUserResize as extension data and opts:interface as a
#    feature, the wrong way round (each is already in its right list too);
#  - the factory preset's program number is stored under a property that is
#    never declared;
#  - the menu entries of a parameter with more than two choices carry
#    normalised values (0, 0.5, 1) while the parameter's range is in choice
#    numbers (0 to 2): a host's menu would send EVOLVE for FREE.
cmake_minimum_required(VERSION 3.22)

foreach(var BUNDLE URI)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "FixLv2Turtle.cmake needs -D${var}=...")
    endif()
endforeach()

# Replaces `from` by `to` in the bundle's file `name`; fails when `from` is not
# there, so a changed helper is noticed instead of silently left uncorrected.
# (Arguments are passed one by one: the Turtle is full of semicolons, which
# CMake would take for list separators.)
function(kv_replace name from to)
    set(path "${BUNDLE}/${name}")
    file(READ "${path}" text)
    string(FIND "${text}" "${from}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "Cannot find the text to correct in ${path}: has the LV2 helper changed?")
    endif()
    string(REPLACE "${from}" "${to}" text "${text}")
    file(WRITE "${path}" "${text}")
endfunction()

kv_replace(dsp.ttl "\t\tfoaf:homepage <> ;\n" "")
kv_replace(dsp.ttl "\t\tfoaf:mbox <> ;\n" "")
kv_replace(dsp.ttl "<${URI}>\n\tui:ui" "<${URI}>\n\ta doap:Project ;\n\tui:ui")

kv_replace(dsp.ttl "rdfs:label \"EVOLVE\" ;\n\t\trdf:value 0.5 ;" "rdfs:label \"EVOLVE\" ;\n\t\trdf:value 1 ;")
kv_replace(dsp.ttl "rdfs:label \"FREE\" ;\n\t\trdf:value 1 ;" "rdfs:label \"FREE\" ;\n\t\trdf:value 2 ;")

kv_replace(ui.ttl "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;"
                  "\t\topts:interface ,\n\t\tui:resize ;")
kv_replace(ui.ttl "\t\tui:noUserResize ,\n\t\topts:interface ,\n\t\topts:options ;"
                  "\t\tui:noUserResize ,\n\t\topts:options ;")

kv_replace(manifest.ttl "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n"
    "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n<${URI}:Program>\n\ta rdf:Property ;\n\trdfs:label \"Program\" ;\n\trdfs:range xsd:int .\n")
