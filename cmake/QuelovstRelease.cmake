# The releases that the package, the AppStream metadata, the Debian changelog and the man pages
# describe come from CHANGELOG.md: each "## VERSION (YYYY-MM-DD)" heading and the paragraph under it,
# its release note (lines of at most 72 characters, so that the changelog's stay within 80). The
# newest must be the project's version (project() in the top-level CMakeLists.txt), so that no
# package describes one release with another's notes.
set(QUELOVST_CHANGELOG "${CMAKE_SOURCE_DIR}/CHANGELOG.md")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUELOVST_CHANGELOG}")
file(READ "${QUELOVST_CHANGELOG}" quelovst_changelog_text)
string(REPLACE ";" "<semicolon>" quelovst_changelog_text "${quelovst_changelog_text}")
string(REPLACE "\n" ";" quelovst_changelog_lines "${quelovst_changelog_text}")
set(QUELOVST_RELEASES)
set(quelovst_note_state none)
foreach(line IN LISTS quelovst_changelog_lines)
  string(REPLACE "<semicolon>" ";" line "${line}")
  if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    set(quelovst_version "${CMAKE_MATCH_1}")
    list(APPEND QUELOVST_RELEASES "${quelovst_version}")
    set(QUELOVST_RELEASE_DATE_${quelovst_version} "${CMAKE_MATCH_2}")
    set(QUELOVST_RELEASE_NOTES_${quelovst_version} "")
    set(quelovst_note_state before)
  elseif(quelovst_note_state STREQUAL "before" AND NOT line STREQUAL "")
    set(QUELOVST_RELEASE_NOTES_${quelovst_version} "${line}")
    set(quelovst_note_state inside)
  elseif(quelovst_note_state STREQUAL "inside")
    if(line STREQUAL "")
      set(quelovst_note_state none)
    else()
      string(APPEND QUELOVST_RELEASE_NOTES_${quelovst_version} "\n${line}")
    endif()
  endif()
endforeach()

list(LENGTH QUELOVST_RELEASES quelovst_release_count)
if(quelovst_release_count EQUAL 0)
  message(FATAL_ERROR "CHANGELOG.md holds no release: each starts with a heading \"## VERSION (YYYY-MM-DD)\"")
endif()
list(GET QUELOVST_RELEASES 0 QUELOVST_RELEASE_VERSION)
if(NOT QUELOVST_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The project's version is ${PROJECT_VERSION}, but the newest release in CHANGELOG.md "
    "is ${QUELOVST_RELEASE_VERSION}: give the new release its heading, date and note there.")
endif()
foreach(version IN LISTS QUELOVST_RELEASES)
  if(QUELOVST_RELEASE_NOTES_${version} STREQUAL "")
    message(FATAL_ERROR "CHANGELOG.md: release ${version} has no note under its heading")
  endif()
endforeach()
set(QUELOVST_RELEASE_DATE "${QUELOVST_RELEASE_DATE_${QUELOVST_RELEASE_VERSION}}")
set(QUELOVST_RELEASE_NOTES "${QUELOVST_RELEASE_NOTES_${QUELOVST_RELEASE_VERSION}}")

set(QUELOVST_MAINTAINER "The Quelovst developers <dev@quelovst.org>")
set(QUELOVST_HOMEPAGE "https://quelovst.org")
set(QUELOVST_SUMMARY "monophonic groovebox synthesizer (standalone, VST3, LV2, CLAP)")
# Lines of at most 80 characters, as Debian's tools show them.
set(QUELOVST_DESCRIPTION
  "Quelovst is one monophonic synthesizer voice modelled on the synth part of a
hardware groovebox: 16 oscillator models and 76 built-in PCM waves, drive, a
filter swept by a decaying envelope, a tempo-synced roll, an LFO with six
destinations and a rack of three insert effects with 16 types. It imports
preset libraries and pattern dumps of the hardware, gives random sounds on
request and plays user PCM banks.

This package holds the standalone application, the VST3, LV2 and CLAP
plug-ins in the folders hosts search, a headless renderer (quelovst-render), a
tool that draws the window into a picture (quelovst-snapshot), the factory
sounds and example presets, and an example PCM bank.")

# A date as the changelog writes it.
function(quelovst_rfc2822_date date out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C date --utc --date "${date} 12:00" "+%a, %d %b %Y %H:%M:%S +0000"
    OUTPUT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The release date for reproducible builds (SOURCE_DATE_EPOCH).
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C date --utc --date "${QUELOVST_RELEASE_DATE} 12:00" "+%s"
  OUTPUT_VARIABLE QUELOVST_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The Debian changelog: one entry per release, newest first, each note wrapped as an entry
# ("  * " then two spaces) wants it.
set(QUELOVST_DEBIAN_CHANGELOG "")
foreach(version IN LISTS QUELOVST_RELEASES)
  quelovst_rfc2822_date("${QUELOVST_RELEASE_DATE_${version}}" quelovst_entry_date)
  string(REPLACE "\n" "\n    " quelovst_entry_notes "${QUELOVST_RELEASE_NOTES_${version}}")
  if(NOT QUELOVST_DEBIAN_CHANGELOG STREQUAL "")
    string(APPEND QUELOVST_DEBIAN_CHANGELOG "\n")
  endif()
  string(APPEND QUELOVST_DEBIAN_CHANGELOG "quelovst (${version}) unstable; urgency=medium\n\n"
    "  * ${quelovst_entry_notes}\n\n -- ${QUELOVST_MAINTAINER}  ${quelovst_entry_date}\n")
endforeach()
