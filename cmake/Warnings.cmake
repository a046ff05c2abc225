# The warnings our own code is held to: JUCE's recommended set plus -Wall
# -Wextra. Link kv_warnings PRIVATE into every target of ours; the JUCE
# modules are compiled without it (their headers come in as system headers).
add_library(kv_warnings INTERFACE)
target_link_libraries(kv_warnings INTERFACE juce::juce_recommended_warning_flags)
target_compile_options(kv_warnings INTERFACE -Wall -Wextra)

# The test command turns this on so that a new warning fails the build.
option(KV_WARNINGS_AS_ERRORS "Treat warnings in the project's own code as errors" OFF)
if(KV_WARNINGS_AS_ERRORS)
    target_compile_options(kv_warnings INTERFACE -Werror)
endif()

# For sources compiled inside targets that are not ours (the plug-in wrapper
# targets that juce_add_plugin makes).
function(kv_add_warnings_to_sources)
    get_target_property(juce_flags juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
    set(flags ${juce_flags} -Wall -Wextra)
    if(KV_WARNINGS_AS_ERRORS)
        list(APPEND flags -Werror)
    endif()
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${flags}")
endfunction()
