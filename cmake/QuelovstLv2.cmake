# The LV2 bundle's Turtle, corrected after JUCE writes it: JUCE 7 gives the scale points of choice
# parameters normalised to 0..1 while their minimum and maximum are the real range. The step
# leaves a file that already holds real values (as JUCE 8 writes it) unchanged.
# It reads Turtle with sord (serd), and the file through the instrument's own file layer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUELOVST_SORD REQUIRED IMPORTED_TARGET sord-0)
add_executable(quelovst-lv2-scale-points "${CMAKE_SOURCE_DIR}/tools/lv2-scale-points/FixScalePoints.cpp"
  "${CMAKE_SOURCE_DIR}/tools/lv2-scale-points/ScalePoints.cpp")
target_link_libraries(quelovst-lv2-scale-points PRIVATE quelovst-core)
target_link_libraries(quelovst-lv2-scale-points PRIVATE PkgConfig::QUELOVST_SORD)
target_compile_options(quelovst-lv2-scale-points PRIVATE ${QUELOVST_WARNINGS})
add_dependencies(Quelovst_LV2 quelovst-lv2-scale-points)

# POST_BUILD steps run in the order they were added: this one after JUCE's, which writes dsp.ttl.
add_custom_command(TARGET Quelovst_LV2 POST_BUILD
  COMMAND quelovst-lv2-scale-points
          "$<GENEX_EVAL:$<TARGET_PROPERTY:Quelovst_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>/dsp.ttl"
  VERBATIM)

# The factory sounds as presets of the bundle, saved by hosting the built plug-in with lilv: after
# the scale points, since the plug-in is loaded from the bundle's Turtle.
pkg_check_modules(QUELOVST_LILV REQUIRED IMPORTED_TARGET lilv-0)
# A small LV2 host on lilv, shared by this step and the benchmark against other plug-ins.
add_library(quelovst-lv2-host STATIC "${CMAKE_SOURCE_DIR}/tools/lv2-host/Lv2Host.cpp")
target_include_directories(quelovst-lv2-host PUBLIC "${CMAKE_SOURCE_DIR}/tools/lv2-host")
target_link_libraries(quelovst-lv2-host PUBLIC PkgConfig::QUELOVST_LILV)
target_compile_options(quelovst-lv2-host PRIVATE ${QUELOVST_WARNINGS})
add_executable(quelovst-lv2-presets "${CMAKE_SOURCE_DIR}/tools/host-presets/MakeLv2Presets.cpp"
  "${CMAKE_SOURCE_DIR}/tools/host-presets/FactorySounds.cpp")
target_link_libraries(quelovst-lv2-presets PRIVATE quelovst-core quelovst-lv2-host)
target_compile_options(quelovst-lv2-presets PRIVATE ${QUELOVST_WARNINGS})
add_dependencies(Quelovst_LV2 quelovst-lv2-presets)
# JUCE writes the manifest anew whenever the bundle links, so the presets are saved after each link;
# a changed library or step links the bundle again, so that they never fall behind either.
set_property(TARGET Quelovst_LV2 APPEND PROPERTY LINK_DEPENDS
  "${CMAKE_SOURCE_DIR}/examples/presets/factory-library.json" "$<TARGET_FILE:quelovst-lv2-presets>")
add_custom_command(TARGET Quelovst_LV2 POST_BUILD
  COMMAND quelovst-lv2-presets
          "$<GENEX_EVAL:$<TARGET_PROPERTY:Quelovst_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
          "${CMAKE_SOURCE_DIR}/examples/presets/factory-library.json"
  VERBATIM)
