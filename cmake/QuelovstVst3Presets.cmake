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
add_custom_command(OUTPUT "${QUELOVST_VST3_PRESETS_DIR}.stamp"
  COMMAND quelovst-vst3-presets
          "$<GENEX_EVAL:$<TARGET_PROPERTY:Quelovst_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
          "${QUELOVST_FACTORY_LIBRARY}" "$<TARGET_FILE:quelovst-render>" "${QUELOVST_VST3_PRESETS_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${QUELOVST_VST3_PRESETS_DIR}.stamp"
  DEPENDS quelovst-vst3-presets Quelovst_VST3 quelovst-render "$<TARGET_FILE:Quelovst_VST3>"
          "${QUELOVST_FACTORY_LIBRARY}"
  COMMENT "Saving the factory sounds as VST3 presets"
  VERBATIM)
add_custom_target(quelovst-vst3-preset-files ALL DEPENDS "${QUELOVST_VST3_PRESETS_DIR}.stamp")
