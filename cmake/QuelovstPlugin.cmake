# The plug-in: JUCE's shared-code target (`Quelovst`) and its formats, over the instrument's
# libraries (cmake/QuelovstLibraries.cmake), which the tools, tests and benchmarks link too.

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
  FORMATS ${QUELOVST_FORMATS}
  ${QUELOVST_PLUGIN_PLATFORM_OPTIONS})

target_compile_definitions(Quelovst
  PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    ${QUELOVST_PLATFORM_DEFINITIONS}
    # Debian's JUCE would otherwise define the URI as the product name.
    JucePlugin_LV2URI="https://quelovst.org/plugins/quelovst")

if(NOT TARGET PkgConfig::QUELOVST_SYSTEM_CODECS AND QUELOVST_SYSTEM_CODECS_WANTED)
  # A JUCE source tree would compile its own copies of these libraries into every program and
  # plug-in; the system's are used instead, as Debian's JUCE does and as Debian's policy asks.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QUELOVST_SYSTEM_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
  target_compile_definitions(Quelovst PUBLIC
    JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0 JUCE_INCLUDE_ZLIB_CODE=0)
endif()

# JUCE and the instrument's libraries (source/); the shared code holds only what makes them a plug-in.
include(cmake/QuelovstLibraries.cmake)
target_sources(Quelovst PRIVATE "${CMAKE_SOURCE_DIR}/source/plugin/PluginEntry.cpp")
set_source_files_properties("${CMAKE_SOURCE_DIR}/source/plugin/PluginEntry.cpp"
  PROPERTIES COMPILE_OPTIONS "${QUELOVST_WARNINGS}")
target_link_libraries(Quelovst PRIVATE quelovst-plugin)

# The standalone application hands its audio player's MIDI collector to the keyboard strip.
target_sources(Quelovst_Standalone PRIVATE "${CMAKE_SOURCE_DIR}/source/standalone/StandaloneMidiSink.cpp")
set_source_files_properties("${CMAKE_SOURCE_DIR}/source/standalone/StandaloneMidiSink.cpp"
  PROPERTIES COMPILE_OPTIONS "${QUELOVST_WARNINGS}")

if(TARGET Quelovst_LV2)
  include(cmake/QuelovstLv2.cmake)
endif()
# The ThreadSanitizer build keeps the CLAP wrapper, whose host tests play on one thread while
# another saves, loads and opens the window; the other sanitizer and fuzz builds leave it out, as
# they leave out installing.
# A build with neither network access nor a local copy of clap-juce-extensions turns it off with
# -DQUELOVST_BUILD_CLAP=OFF.
option(QUELOVST_BUILD_CLAP "Build the CLAP plug-in (fetches clap-juce-extensions unless a copy is found)" ON)
if(QUELOVST_BUILD_CLAP AND NOT (QUELOVST_SANITIZE_ADDRESS OR QUELOVST_SANITIZE_REALTIME))
  include(cmake/QuelovstClap.cmake)
endif()

# The instrument's libraries and JUCE's modules were compiled with the shared code's definitions as
# they stood when cmake/QuelovstLibraries.cmake read them; one given later would reach only the
# shared code, and the two would see JUCE differently.
get_target_property(quelovst_definitions_now Quelovst COMPILE_DEFINITIONS)
if(NOT quelovst_definitions_now STREQUAL QUELOVST_PLUGIN_DEFINITIONS)
  message(FATAL_ERROR "The plug-in's shared code was given compile definitions after cmake/QuelovstLibraries.cmake "
    "read them; give them before that file is included.")
endif()
