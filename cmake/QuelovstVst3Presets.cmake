# The factory sounds as VST3 preset files, made by hosting the built VST3 through JUCE's VST3
# hosting and installed where hosts look for a plug-in's presets
# (share/vst3/presets/Quelovst/Quelovst/<Category>/<Name>.vstpreset).
#
# The host is a program of its own: it compiles the JUCE modules with VST3 hosting, and it takes the
# sounds' values from the renderer instead of linking the instrument's code.
juce_add_console_app(quelovst-vst3-presets PRODUCT_NAME "quelovst-vst3-presets")
target_sources(quelovst-vst3-presets PRIVATE "${CMAKE_SOURCE_DIR}/tools/host-presets/MakeVst3Presets.cpp")
target_compile_definitions(quelovst-vst3-presets PRIVATE
  JUCE_PLUGINHOST_VST3=1 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0)
target_link_libraries(quelovst-vst3-presets PRIVATE
  juce::juce_audio_processors juce::juce_recommended_config_flags)
if(TARGET PkgConfig::QUELOVST_SYSTEM_CODECS)
  target_link_libraries(quelovst-vst3-presets PRIVATE PkgConfig::QUELOVST_SYSTEM_CODECS)
endif()
set_source_files_properties("${CMAKE_SOURCE_DIR}/tools/host-presets/MakeVst3Presets.cpp"
  PROPERTIES COMPILE_OPTIONS "${QUELOVST_WARNINGS}")

set(QUELOVST_VST3_PRESETS_DIR "${CMAKE_BINARY_DIR}/vst3-presets")
set(QUELOVST_FACTORY_LIBRARY "${CMAKE_SOURCE_DIR}/examples/presets/factory-library.json")

# Each sound's file, <Category>/<Name> as the step names it, for an installer that lists its files.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUELOVST_FACTORY_LIBRARY}")
file(READ "${QUELOVST_FACTORY_LIBRARY}" factory_json)
string(JSON factory_rows LENGTH "${factory_json}" presets)
math(EXPR factory_last "${factory_rows} - 1")
set(QUELOVST_VST3_PRESET_NAMES "")
foreach(row RANGE ${factory_last})
  string(JSON name GET "${factory_json}" presets ${row} name)
  if(NOT name MATCHES "^([A-Za-z0-9 ]+): *([A-Za-z0-9 ]+)$")
    message(FATAL_ERROR "Factory sound '${name}' is no 'Category: Name' that a file name can hold as it is")
  endif()
  list(APPEND QUELOVST_VST3_PRESET_NAMES "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
endforeach()

if(CMAKE_CROSSCOMPILING)
  # Under Wine, in the build's own prefix and on a virtual display of its own, as JUCE's hosting
  # makes windows; the Windows programs see the Linux root as drive Z:.
  set(run "${CMAKE_COMMAND}" -E env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix" WINEDEBUG=-all
    "WINEDLLOVERRIDES=mscoree,mshtml=" xvfb-run -a ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(drive "Z:")
else()
  set(run "")
  set(drive "")
endif()
add_custom_command(OUTPUT "${QUELOVST_VST3_PRESETS_DIR}.stamp"
  COMMAND ${run} "$<TARGET_FILE:quelovst-vst3-presets>"
          "${drive}$<GENEX_EVAL:$<TARGET_PROPERTY:Quelovst_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
          "${drive}${QUELOVST_FACTORY_LIBRARY}" "${drive}$<TARGET_FILE:quelovst-render>" "${drive}${QUELOVST_VST3_PRESETS_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${QUELOVST_VST3_PRESETS_DIR}.stamp"
  DEPENDS quelovst-vst3-presets Quelovst_VST3 quelovst-render "$<TARGET_FILE:Quelovst_VST3>"
          "${QUELOVST_FACTORY_LIBRARY}"
  COMMENT "Saving the factory sounds as VST3 presets"
  VERBATIM)
add_custom_target(quelovst-vst3-preset-files ALL DEPENDS "${QUELOVST_VST3_PRESETS_DIR}.stamp")
