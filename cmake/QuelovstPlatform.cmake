# What differs between the platforms the instrument is built for: the plug-in formats, the audio
# back ends, where codecs come from and how programs are linked. Linux builds use the system's
# JUCE or a JUCE tree with the system's codecs; Windows builds are cross-built with MinGW-w64
# (cmake/MinGW-w64.toolchain.cmake) against a JUCE 7 tree with its own codecs, as Windows has none.

if(WIN32)
  if(NOT QUELOVST_JUCE_SOURCE_DIR)
    message(FATAL_ERROR "A Windows build needs a JUCE source tree: -DQUELOVST_JUCE_SOURCE_DIR=PATH (JUCE 7.0.12; "
                        "JUCE 8 refuses MinGW)")
  endif()
  set(QUELOVST_FORMATS Standalone VST3)
  # JUCE's manifest helper includes <Windows.h>, which MinGW's case-sensitive headers spell windows.h;
  # the manifest is only an index for hosts, which scan the bundle without it.
  set(QUELOVST_PLUGIN_PLATFORM_OPTIONS VST3_AUTO_MANIFEST FALSE)
  # ASIO's SDK is not free; WASAPI and DirectSound ship with Windows.
  set(QUELOVST_PLATFORM_DEFINITIONS JUCE_ASIO=0 JUCE_WASAPI=1 JUCE_DIRECTSOUND=1 JUCE_JACK=0)
  # No DLL but Windows' own: the GCC, C++ and thread runtimes are linked in.
  add_link_options(-static)
  set(QUELOVST_SYSTEM_CODECS_WANTED OFF)
else()
  set(QUELOVST_FORMATS Standalone VST3 LV2)
  set(QUELOVST_PLUGIN_PLATFORM_OPTIONS)
  # The standalone application can play through a JACK server (loaded at run time if present).
  set(QUELOVST_PLATFORM_DEFINITIONS JUCE_JACK=1)
  # A read-only global offset table, as Debian hardens its programs.
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  set(QUELOVST_SYSTEM_CODECS_WANTED ON)
endif()
