#!/usr/bin/env bash
# Installs the Debian packages one set of tasks needs; only missing packages are installed.
#   install-deps.sh app            building the app, the plug-ins and the tools, and packaging them
#   install-deps.sh test           the above, and what the tests, sanitizers and fuzzers add
#   install-deps.sh install-check  what scripts/check-install.sh needs to make a clean Debian root
#   install-deps.sh windows        cross-building for Windows, its tests under Wine, and its installer
# A musician who only builds and plays gets no compiler but g++, no JACK server and no test host.
set -euo pipefail

usage() {
  echo "usage: $0 app|test|install-check|windows" >&2
  exit 2
}
[ $# -eq 1 ] || usage

app=(
  build-essential cmake pkg-config ccache git gzip file
  juce-modules-source
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev
  fonts-dejavu-core
  # the default build also builds the tests and benchmarks, so their libraries are needed to configure
  libgtest-dev libgmock-dev libbenchmark-dev
  # the factory sounds are measured for loudness and true peak
  libebur128-dev
  # the LV2 bundle's Turtle is corrected by a build step that parses it
  libsord-dev
  # the LV2 bundle's factory presets are saved by a build step that hosts the built plug-in
  liblilv-dev lv2-dev
  # icons, man pages and the Debian package
  librsvg2-bin help2man dpkg-dev
)
test=(
  clang-format-14
  xvfb xauth scrot xdotool
  clang libclang-rt-14-dev
  clang-22 libclang-rt-22-dev
  jackd2 jalv lilv-utils lv2-dev sordi
  # the other LV2 synthesizers the peer benchmark plays beside the instrument
  calf-plugins synthv1-lv2
  lintian desktop-file-utils appstream man-db
)
install_check=(mmdebstrap uidmap) # uidmap: mmdebstrap without root
windows=(
  cmake ccache git file
  g++-mingw-w64-x86-64-posix
  # the tests, cross-built from GoogleTest's sources, and the programs run under Wine, on a virtual
  # display when they open windows
  googletest wine wine64 xvfb xauth scrot xdotool imagemagick procps
  nsis
)

case "$1" in
  app) packages=("${app[@]}") ;;
  test) packages=("${app[@]}" "${test[@]}") ;;
  install-check) packages=("${install_check[@]}") ;;
  windows) packages=("${windows[@]}") ;;
  *) usage ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: these packages are missing and there is no sudo: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
