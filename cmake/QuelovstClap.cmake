# The CLAP plug-in, built by clap-juce-extensions (MIT) around the same juce::AudioProcessor as the
# other formats.
#
# The library is brought in with FetchContent at a pinned commit, with its clap and clap-helpers
# trees as that commit's submodules. A copy of that commit is used instead, through
# FETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS, when one lies at ../shared/clap-juce-extensions
# beside this source tree (or beside the tree it was cloned from), so that a build without network
# access still has its CLAP.
include(FetchContent)

set(QUELOVST_CLAP_JUCE_EXTENSIONS_COMMIT "51a9359315298de632cf44e9d7524940868441e6" CACHE STRING
  "The clap-juce-extensions commit to fetch when no local copy is given")

function(quelovst_find_clap_copy out)
  set(candidates "${CMAKE_SOURCE_DIR}/../shared/clap-juce-extensions")
  execute_process(COMMAND git -C "${CMAKE_SOURCE_DIR}" config --get remote.origin.url
    OUTPUT_VARIABLE origin OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "^file://" "" origin "${origin}")
  if(origin AND NOT IS_ABSOLUTE "${origin}")
    get_filename_component(origin "${origin}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
  endif()
  if(origin AND IS_DIRECTORY "${origin}")
    list(APPEND candidates "${origin}/../shared/clap-juce-extensions")
  endif()
  foreach(candidate IN LISTS candidates)
    if(EXISTS "${candidate}/CMakeLists.txt" AND EXISTS "${candidate}/clap-libs/clap/include/clap/clap.h"
       AND EXISTS "${candidate}/clap-libs/clap-helpers/CMakeLists.txt")
      get_filename_component(candidate "${candidate}" REALPATH)
      set(${out} "${candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

if(NOT FETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS)
  quelovst_find_clap_copy(copy)
  if(copy)
    set(FETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS "${copy}" CACHE PATH "A local clap-juce-extensions tree")
  endif()
endif()

# A copy that names its upstream commit must be the pinned one, or the CLAP would be built from
# code the pin does not describe.
if(FETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS AND EXISTS "${FETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS}/UPSTREAM")
  file(STRINGS "${FETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS}/UPSTREAM" upstream REGEX "^clap-juce-extensions ")
  string(FIND "${upstream}" "${QUELOVST_CLAP_JUCE_EXTENSIONS_COMMIT}" found)
  if(upstream AND found EQUAL -1)
    message(WARNING "${FETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS} is '${upstream}', not the pinned commit "
                    "${QUELOVST_CLAP_JUCE_EXTENSIONS_COMMIT}")
  endif()
endif()

if(NOT FETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS AND NOT QUELOVST_CLAP_JUCE_EXTENSIONS_COMMIT)
  message(WARNING "The CLAP plug-in is not built: give FETCHCONTENT_SOURCE_DIR_CLAP_JUCE_EXTENSIONS (a local "
                  "clap-juce-extensions tree) or QUELOVST_CLAP_JUCE_EXTENSIONS_COMMIT (a commit to fetch; "
                  "empty here)")
  return()
endif()

FetchContent_Declare(clap_juce_extensions
  GIT_REPOSITORY https://github.com/free-audio/clap-juce-extensions.git
  GIT_TAG "${QUELOVST_CLAP_JUCE_EXTENSIONS_COMMIT}"
  GIT_SUBMODULES_RECURSE TRUE)
FetchContent_MakeAvailable(clap_juce_extensions)

# The wrapper marks the parameter changes it makes for a host's events with a flag that its
# listener reads, so as not to tell the host of its own change again. The flag is one per instance:
# written on the audio thread and read on whichever thread changes a parameter, so a state loaded
# on the main thread while the host automates could go untold to the host (ThreadSanitizer finds
# the race). The wrapper is compiled from a copy in the build tree whose flag is one per thread.
function(quelovst_use_wrapper_with_flag_per_thread)
  get_target_property(wrapper clap_juce_sources INTERFACE_SOURCES)
  list(FILTER wrapper INCLUDE REGEX "clap-juce-wrapper\\.cpp$")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${wrapper}") # a new wrapper is copied again
  file(READ "${wrapper}" text)
  set(shared "    bool supressParameterChangeMessages{false};")
  string(FIND "${text}" "${shared}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${wrapper} no longer declares '${shared}': check whether the race it caused is "
                        "mended upstream, and change or remove this step")
  endif()
  string(REPLACE "${shared}" "    static inline thread_local bool supressParameterChangeMessages{false};" text "${text}")
  set(copy "${CMAKE_BINARY_DIR}/clap-juce-wrapper/clap-juce-wrapper.cpp")
  file(WRITE "${copy}.new" "${text}")
  configure_file("${copy}.new" "${copy}" COPYONLY) # rewritten only when it changes
  get_target_property(sources clap_juce_sources INTERFACE_SOURCES)
  list(TRANSFORM sources REPLACE ".*clap-juce-wrapper\\.cpp$" "${copy}")
  set_target_properties(clap_juce_sources PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
quelovst_use_wrapper_with_flag_per_thread()

# The processor answers the wrapper's CLAP questions (processor/ClapSupport.h), so the core and
# everything built on it see the extensions as the wrapper does.
target_link_libraries(quelovst-core PUBLIC clap_juce_extensions)

clap_juce_extensions_plugin(TARGET Quelovst
  CLAP_ID "org.quelovst.quelovst"
  CLAP_FEATURES instrument synthesizer mono stereo
  CLAP_MANUAL_URL "https://quelovst.org"
  CLAP_SUPPORT_URL "https://quelovst.org"
  # Hosts see the parameters' real ranges (0..127, 0..15, ...), as --list-params shows them.
  CLAP_USE_JUCE_PARAMETER_RANGES ALL
  # The preset discovery (source/plugin/ClapPresetDiscovery.cpp) beside the wrapper's own factory.
  CLAP_SUPPORTS_CUSTOM_FACTORY 1)
target_sources(Quelovst_CLAP PRIVATE "${CMAKE_SOURCE_DIR}/source/plugin/ClapPresetDiscovery.cpp")
