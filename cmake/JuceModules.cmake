# The JUCE modules are compiled once per build tree, into static libraries
# that the product library, the plug-in wrappers, the tools and the tests
# share. Linking the module targets directly would recompile every module for
# each executable.
#
# juce_core and juce_audio_basics, all the engine needs, form a library of
# their own (kestrivane_juce_basics) that every other module library builds
# on. Each JUCE module target carries its sources as interface sources, so
# those two are taken off their module targets and compiled only there.

# JUCE_MODAL_LOOPS_PERMITTED stays at JUCE's default (off): hosts own the
# message loop. Only the test-only hosting library turns it on.
set(KV_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_MP3AUDIOFORMAT=1
    # Fixed once: this value is part of the VST3 class identifiers.
    JUCE_VST3_CAN_REPLACE_VST2=0
    # Hosts should see our parameters, not thousands of hidden MIDI-CC ones.
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JucePlugin_Build_Standalone=1)

if(WIN32)
    # Debian's JUCE reads PNG and JPEG images through the system libraries on
    # every platform; on Linux its CMake helper links them, for Windows they
    # come from the prefix that tools/windows/build-deps.sh fills.
    pkg_check_modules(WIN_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng16 libjpeg zlib)
    set(KV_JUCE_IMAGE_LIBS PkgConfig::WIN_IMAGE_LIBS)
else()
    # Debian links the image codecs through this target rather than the
    # graphics module, so a shared module library must carry it.
    set(KV_JUCE_IMAGE_LIBS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

get_target_property(KV_JUCE_BASICS_SOURCES juce_core INTERFACE_SOURCES)
get_target_property(kv_audio_basics_sources juce_audio_basics INTERFACE_SOURCES)
list(APPEND KV_JUCE_BASICS_SOURCES ${kv_audio_basics_sources})
set_property(TARGET juce_core PROPERTY INTERFACE_SOURCES "")
set_property(TARGET juce_audio_basics PROPERTY INTERFACE_SOURCES "")

function(kv_add_juce_modules target)
    add_library(${target} STATIC)
    if(target STREQUAL "kestrivane_juce_basics")
        target_sources(${target} PRIVATE ${KV_JUCE_BASICS_SOURCES})
    else()
        target_link_libraries(${target} PUBLIC kestrivane_juce_basics)
    endif()
    target_link_libraries(${target}
        PRIVATE ${ARGN}
        PUBLIC
            juce::juce_recommended_config_flags
            ${KV_JUCE_IMAGE_LIBS}
            PkgConfig::SYS_CODECS)
    target_compile_definitions(${target}
        PUBLIC ${KV_JUCE_DEFINITIONS}
        INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    # As system headers: JUCE's own warnings are not ours to fix, and they
    # would drown ours.
    target_include_directories(${target} SYSTEM
        INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    # JUCE's own sources (its FLAC reader shifts negative values, for one)
    # are not ours to fix: they keep AddressSanitizer, our code keeps both.
    if(KV_SANITIZERS MATCHES "undefined")
        target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    endif()
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        VISIBILITY_INLINES_HIDDEN ON
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

kv_add_juce_modules(kestrivane_juce_basics juce::juce_audio_basics)

kv_add_juce_modules(kestrivane_juce
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_audio_formats
    juce::juce_gui_extra)
