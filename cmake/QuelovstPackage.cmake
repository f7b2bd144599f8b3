# The Debian package, made by CPack from the install rules (scripts/package.sh):
# build/quelovst_<version>_amd64.deb, installed under /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quelovst)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Quelovst developers")
set(CPACK_PACKAGE_CONTACT "${QUELOVST_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUELOVST_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION "${QUELOVST_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUELOVST_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUELOVST_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries the programs and plug-ins link, as dpkg-shlibdeps finds them ...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ... and what JUCE opens at run time, which it cannot see: the X11 libraries of the window, and
# the fonts of its text, which JUCE finds through the folders that fontconfig's fonts.conf names
# (without that file the window has no text at all).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1, fontconfig-config, fonts-dejavu-core")
# The standalone application plays through JACK when its library is there.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libjack-jackd2-0 | libjack0")

include(CPack)
