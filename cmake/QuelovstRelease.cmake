# The release that the package, the AppStream metadata and the Debian changelog describe.
# The version itself is the project's (project() in the top-level CMakeLists.txt).
set(QUELOVST_RELEASE_DATE "2026-12-14")
set(QUELOVST_RELEASE_DATE_RFC2822 "Mon, 14 Dec 2026 12:00:00 +0000")
set(QUELOVST_MAINTAINER "The Quelovst developers <dev@quelovst.org>")
set(QUELOVST_HOMEPAGE "https://quelovst.org")
set(QUELOVST_SUMMARY "monophonic groovebox synthesizer (standalone, VST3, LV2)")
# Lines of at most 80 characters, as Debian's tools show them.
set(QUELOVST_DESCRIPTION
  "Quelovst is one monophonic synthesizer voice modelled on the synth part of a
hardware groovebox: 16 oscillator models and 76 built-in PCM waves, drive, a
filter swept by a decaying envelope, a tempo-synced roll, an LFO with six
destinations and a rack of three insert effects with 16 types. It imports
preset libraries and pattern dumps of the hardware, gives random sounds on
request and plays user PCM banks.

This package holds the standalone application, the VST3 and LV2 plug-ins in
the folders hosts search, a headless renderer (quelovst-render), a tool that
draws the window into a picture (quelovst-snapshot), and example presets and
an example PCM bank.")
