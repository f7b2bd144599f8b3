# The instrument's libraries, each a folder set of source/ with one-way dependencies:
#
#   quelovst-dsp     engine/ effects/                  the voice and the effect rack; its code uses
#                                                      JUCE's core, audio basics and dsp modules only
#   quelovst-core    common/ banks/ presets/ processor/ the processor, parameters, state, import,
#                                                      MIDI learn, sleep, PCM bank files, the file layer
#   quelovst-ui      editor/                           the window
#   quelovst-plugin  plugin/                           the processor with its window, as hosts load it
#
# Each links the one above it. JUCE's modules are compiled once, into quelovst-juce, with the
# plug-in's own settings, so that every target sees JUCE as the plug-in does.
# tests/IncludeRulesTest.cpp checks that no folder includes what its library may not.

# Warnings for the instrument's own code only; JUCE's sources keep their own flags.
set(QUELOVST_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)

# As JUCE builds a plug-in's shared code: nothing but the formats' entry points is exported, so that
# a host with a JUCE of its own never binds the plug-in's calls to its copy, or the reverse.
set(QUELOVST_HIDDEN_SYMBOLS CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN TRUE)

add_library(quelovst-juce STATIC)
set_target_properties(quelovst-juce PROPERTIES ${QUELOVST_HIDDEN_SYMBOLS})
target_link_libraries(quelovst-juce
  PRIVATE juce::juce_audio_utils juce::juce_dsp
  PUBLIC juce::juce_recommended_config_flags)
if(TARGET PkgConfig::QUELOVST_SYSTEM_CODECS)
  target_link_libraries(quelovst-juce PUBLIC PkgConfig::QUELOVST_SYSTEM_CODECS)
elseif(TARGET PkgConfig::QUELOVST_SYSTEM_IMAGE_LIBS)
  target_link_libraries(quelovst-juce PUBLIC PkgConfig::QUELOVST_SYSTEM_IMAGE_LIBS)
endif()
# JUCE 8 links the plug-in client's module into the shared code, and through its dependencies every
# module it needs, which quelovst-juce compiles already: only the module's headers and settings stay.
get_target_property(quelovst_shared_links Quelovst LINK_LIBRARIES)
if("juce::juce_audio_plugin_client" IN_LIST quelovst_shared_links)
  list(REMOVE_ITEM quelovst_shared_links juce::juce_audio_plugin_client)
  set_property(TARGET Quelovst PROPERTY LINK_LIBRARIES ${quelovst_shared_links})
  get_target_property(quelovst_shared_interface Quelovst INTERFACE_LINK_LIBRARIES)
  if(quelovst_shared_interface)
    list(REMOVE_ITEM quelovst_shared_interface "$<LINK_ONLY:juce::juce_audio_plugin_client>")
    set_property(TARGET Quelovst PROPERTY INTERFACE_LINK_LIBRARIES ${quelovst_shared_interface})
  endif()
  target_include_directories(Quelovst PRIVATE
    $<TARGET_PROPERTY:juce::juce_audio_plugin_client,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(Quelovst PRIVATE
    $<TARGET_PROPERTY:juce::juce_audio_plugin_client,INTERFACE_COMPILE_DEFINITIONS>)
endif()

# The plug-in's definitions (its name, formats and JUCE settings) as juce_add_plugin and
# cmake/QuelovstPlugin.cmake gave them. They are read here, once: cmake/QuelovstPlugin.cmake stops
# the configuration if the shared code is given another definition later.
get_target_property(QUELOVST_PLUGIN_DEFINITIONS Quelovst COMPILE_DEFINITIONS)
target_compile_definitions(quelovst-juce PRIVATE ${QUELOVST_PLUGIN_DEFINITIONS})
# Everything compiled against these modules sees the same headers and macros they were compiled with.
target_include_directories(quelovst-juce INTERFACE $<TARGET_PROPERTY:quelovst-juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(quelovst-juce INTERFACE $<TARGET_PROPERTY:quelovst-juce,COMPILE_DEFINITIONS>)

# One of the instrument's libraries: its sources under source/, the library it builds on.
function(quelovst_add_library target base)
  add_library(${target} STATIC ${ARGN})
  set_target_properties(${target} PROPERTIES ${QUELOVST_HIDDEN_SYMBOLS})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/source")
  target_link_libraries(${target} PUBLIC ${base})
  target_compile_options(${target} PRIVATE ${QUELOVST_WARNINGS})
endfunction()

quelovst_add_library(quelovst-dsp quelovst-juce
  source/engine/ZyrEngineLifecycle.cpp
  source/engine/ZyrEngineNotes.cpp
  source/engine/ZyrEngineVoice.cpp
  source/engine/PcmBankStore.cpp
  source/engine/ExactTanh.cpp
  source/effects/FxSlotState.cpp
  source/effects/EffectRack.cpp)
# The voice's maths functions need not set errno, so the compiler may treat them as pure and keep
# the voice's state in registers around them. Their results are the same: the rounding calls it
# may then inline (nearbyint, llround) round as the library does, as the rounding mode never changes.
set_source_files_properties(source/engine/ZyrEngineVoice.cpp PROPERTIES COMPILE_OPTIONS -fno-math-errno)
# The eight-lane tanh passes AVX vectors only between functions that inline into one another; GCC
# notes an ABI change for such parameters all the same.
set_source_files_properties(source/engine/ExactTanh.cpp PROPERTIES COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-psabi>)
# The sound is specified to the last bit: a multiply and an add fused into one rounding would change
# it on a processor that has the instruction, were the build ever to target one.
target_compile_options(quelovst-dsp PUBLIC -ffp-contract=off)

# The file layer, and where an install keeps the factory sounds, have one interface and an
# implementation per system.
if(WIN32)
  set(QUELOVST_SYSTEM_FILES
    source/common/InputFilesWindows.cpp
    source/common/OutputFilesWindows.cpp
    source/common/RunningBinaryWindows.cpp
    source/common/WindowsFiles.cpp
    source/common/UserFoldersWindows.cpp
    source/presets/FactoryLibraryWindows.cpp)
else()
  set(QUELOVST_SYSTEM_FILES
    source/common/InputFilesPosix.cpp
    source/common/OutputFilesPosix.cpp
    source/common/RunningBinaryPosix.cpp
    source/common/UserFoldersPosix.cpp
    source/presets/FactoryLibraryPosix.cpp)
endif()

quelovst_add_library(quelovst-core quelovst-dsp
  source/common/InputLimits.cpp
  source/common/InputFiles.cpp
  source/common/WindowsNames.cpp
  ${QUELOVST_SYSTEM_FILES}
  source/banks/PcmBankLoader.cpp
  source/banks/PcmSampleDecoder.cpp
  source/presets/PatternDumpReceiver.cpp
  source/presets/PresetFx.cpp
  source/presets/FactoryLibrary.cpp
  source/presets/PresetImport.cpp
  source/presets/PresetWriter.cpp
  source/presets/UserLibrary.cpp
  source/presets/Randomiser.cpp
  source/presets/SoundPhrases.cpp
  source/processor/PluginProcessor.cpp
  source/processor/ParameterLayout.cpp
  source/processor/ProcessorState.cpp
  source/processor/ProcessorSleep.cpp
  source/processor/AudioParameters.cpp
  source/processor/MidiLearn.cpp
  source/processor/MidiLearnState.cpp
  source/processor/HostNotes.cpp
  source/processor/ClapSupport.cpp)

quelovst_add_library(quelovst-ui quelovst-core
  source/editor/ZYRVSTLookAndFeel.cpp
  source/editor/ValueTexts.cpp
  source/editor/EditorWidgets.cpp
  source/editor/EditorMidiLearn.cpp
  source/editor/PluginEditor.cpp
  source/editor/EditorContextLabels.cpp
  source/editor/EditorCommands.cpp
  source/editor/EditorSounds.cpp
  source/editor/EditorKeyboard.cpp
  source/editor/EditorZoom.cpp
  source/editor/WindowSettings.cpp
  source/editor/ComputerKeyboard.cpp
  source/editor/KeyboardStrip.cpp
  source/editor/StandaloneEditor.cpp)

quelovst_add_library(quelovst-plugin quelovst-ui
  source/plugin/QuelovstPlugin.cpp)
