# The plug-in's shared-code target (`Quelovst`) is the one library that holds
# JUCE and the instrument's own code. The plug-in formats, the renderer, the
# tests and the benchmarks all link it, so JUCE is compiled once.

if(NOT QUELOVST_JUCE_SOURCE_DIR)
  find_package(PkgConfig REQUIRED)
  # Debian's JUCE uses the system codecs instead of its embedded copies.
  pkg_check_modules(QUELOVST_SYSTEM_CODECS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisfile vorbisenc ogg libpng libjpeg zlib)
endif()

juce_add_plugin(Quelovst
  PRODUCT_NAME "Quelovst"
  VERSION ${PROJECT_VERSION}
  COMPANY_NAME "Quelovst"
  COMPANY_WEBSITE "https://quelovst.org"
  COMPANY_EMAIL "mailto:dev@quelovst.org" # a URI, as the LV2 metadata needs
  BUNDLE_ID "org.quelovst.Quelovst"
  PLUGIN_MANUFACTURER_CODE Qlvs
  PLUGIN_CODE Qlv1
  IS_SYNTH TRUE
  NEEDS_MIDI_INPUT TRUE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS FALSE
  COPY_PLUGIN_AFTER_BUILD FALSE
  VST3_CATEGORIES Instrument Synth
  LV2URI "https://quelovst.org/plugins/quelovst"
  FORMATS Standalone VST3 LV2)

set(QUELOVST_SOURCES
  source/processor/PluginProcessor.cpp
  source/processor/ParameterLayout.cpp
  source/processor/ProcessorState.cpp
  source/processor/ProcessorSleep.cpp
  source/processor/AudioParameters.cpp
  source/processor/MidiLearn.cpp
  source/processor/MidiLearnState.cpp
  source/processor/HostNotes.cpp
  source/processor/ClapSupport.cpp
  source/engine/ZyrEngineLifecycle.cpp
  source/engine/ZyrEngineNotes.cpp
  source/engine/ZyrEngineVoice.cpp
  source/engine/ZyrEnginePcmLoader.cpp
  source/engine/PcmSampleDecoder.cpp
  source/effects/FxSlotState.cpp
  source/effects/EffectRack.cpp
  source/presets/PatternDumpReceiver.cpp
  source/presets/PresetFx.cpp
  source/presets/PresetImport.cpp
  source/presets/Randomiser.cpp
  source/presets/SoundPhrases.cpp
  source/presets/FactoryLibrary.cpp
  source/common/InputLimits.cpp
  source/common/InputFiles.cpp
  source/common/OutputFiles.cpp
  source/common/RunningBinary.cpp
  source/editor/ZYRVSTLookAndFeel.cpp
  source/editor/ValueTexts.cpp
  source/editor/EditorWidgets.cpp
  source/editor/EditorMidiLearn.cpp
  source/editor/PluginEditor.cpp
  source/editor/EditorContextLabels.cpp
  source/editor/EditorCommands.cpp
  source/editor/EditorKeyboard.cpp
  source/editor/EditorZoom.cpp
  source/editor/WindowSettings.cpp
  source/editor/ComputerKeyboard.cpp
  source/editor/KeyboardStrip.cpp
  source/editor/StandaloneEditor.cpp)
list(TRANSFORM QUELOVST_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/")
target_sources(Quelovst PRIVATE ${QUELOVST_SOURCES})

target_include_directories(Quelovst PUBLIC "${CMAKE_SOURCE_DIR}/source")

target_compile_definitions(Quelovst
  PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    # The standalone application can play through a JACK server (loaded at run time if present).
    JUCE_JACK=1
    # Debian's JUCE would otherwise define the URI as the product name.
    JucePlugin_LV2URI="https://quelovst.org/plugins/quelovst")

target_link_libraries(Quelovst
  PRIVATE
    juce::juce_audio_utils
    juce::juce_dsp
  PUBLIC
    juce::juce_recommended_config_flags)

if(TARGET PkgConfig::QUELOVST_SYSTEM_CODECS)
  target_link_libraries(Quelovst PUBLIC PkgConfig::QUELOVST_SYSTEM_CODECS)
else()
  # A JUCE source tree would compile its own copies of these libraries into every program and
  # plug-in; the system's are used instead, as Debian's JUCE does and as Debian's policy asks.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QUELOVST_SYSTEM_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
  target_link_libraries(Quelovst PUBLIC PkgConfig::QUELOVST_SYSTEM_IMAGE_LIBS)
  target_compile_definitions(Quelovst PUBLIC
    JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0 JUCE_INCLUDE_ZLIB_CODE=0)
endif()

# The standalone application hands its audio player's MIDI collector to the keyboard strip.
set(QUELOVST_STANDALONE_SOURCES "${CMAKE_SOURCE_DIR}/source/standalone/StandaloneMidiSink.cpp")
target_sources(Quelovst_Standalone PRIVATE ${QUELOVST_STANDALONE_SOURCES})
list(APPEND QUELOVST_SOURCES ${QUELOVST_STANDALONE_SOURCES})

# Warnings for the instrument's own code only; JUCE's sources keep their own flags.
set(QUELOVST_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
set_source_files_properties(${QUELOVST_SOURCES} PROPERTIES COMPILE_OPTIONS "${QUELOVST_WARNINGS}")
# The voice's maths functions need not set errno, so the compiler may treat them as pure and keep
# the voice's state in registers around them. Their results are the same: the rounding calls it
# may then inline (nearbyint, llround) round as the library does, as the rounding mode never changes.
set_source_files_properties("${CMAKE_SOURCE_DIR}/source/engine/ZyrEngineVoice.cpp"
  PROPERTIES COMPILE_OPTIONS "${QUELOVST_WARNINGS};-fno-math-errno")

# Lets a non-plug-in target (renderer, tests, benchmarks) use the shared code:
# the same headers and macros the plug-in itself was compiled with.
function(quelovst_use_core target)
  target_link_libraries(${target} PRIVATE Quelovst)
  target_include_directories(${target} PRIVATE
    $<TARGET_PROPERTY:Quelovst,INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} PRIVATE
    $<TARGET_PROPERTY:Quelovst,COMPILE_DEFINITIONS>)
endfunction()

include(cmake/QuelovstLv2.cmake)
# The ThreadSanitizer build keeps the CLAP wrapper, whose host tests play on one thread while
# another saves, loads and opens the window; the other sanitizer and fuzz builds leave it out, as
# they leave out installing.
# A build with neither network access nor a local copy of clap-juce-extensions turns it off with
# -DQUELOVST_BUILD_CLAP=OFF.
option(QUELOVST_BUILD_CLAP "Build the CLAP plug-in (fetches clap-juce-extensions unless a copy is found)" ON)
if(QUELOVST_BUILD_CLAP AND NOT (QUELOVST_SANITIZE_ADDRESS OR QUELOVST_SANITIZE_REALTIME))
  include(cmake/QuelovstClap.cmake)
endif()

