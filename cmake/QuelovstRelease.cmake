# The release that the package, the AppStream metadata, the Debian changelog and the man pages
# describe. The version itself is the project's (project() in the top-level CMakeLists.txt); a new
# version needs a new entry here, so that no package describes one release with another's notes.
set(QUELOVST_RELEASE_VERSION "0.2.17")
set(QUELOVST_RELEASE_DATE "2026-12-14")
# Lines of at most 72 characters, so that the changelog's stay within 80.
set(QUELOVST_RELEASE_NOTES
  "Installs like any Linux instrument: a Debian package, a desktop entry,
an icon, AppStream metadata, man pages, the example sounds, and the
VST3 and LV2 plug-ins in the folders hosts search.")

if(NOT QUELOVST_RELEASE_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "The project's version is ${PROJECT_VERSION}, but cmake/QuelovstRelease.cmake "
    "describes ${QUELOVST_RELEASE_VERSION}: give the new release its date and notes there.")
endif()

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

# The release date as the changelog and reproducible builds (SOURCE_DATE_EPOCH) write it.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C date --utc --date "${QUELOVST_RELEASE_DATE} 12:00" "+%a, %d %b %Y %H:%M:%S +0000"
  OUTPUT_VARIABLE QUELOVST_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C date --utc --date "${QUELOVST_RELEASE_DATE} 12:00" "+%s"
  OUTPUT_VARIABLE QUELOVST_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The notes, wrapped as a changelog entry ("  * " then two spaces) wants them.
string(REPLACE "\n" "\n    " QUELOVST_RELEASE_NOTES_CHANGELOG "${QUELOVST_RELEASE_NOTES}")
