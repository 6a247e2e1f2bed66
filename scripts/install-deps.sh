#!/usr/bin/env bash
# Installs the Debian packages Quavel needs. Groups: build (the plug-in), test (the test suite),
# windows (cross-building the Windows module and testing it under Wine; scripts/windows.sh).
# Usage: scripts/install-deps.sh build|test|windows|all
set -euo pipefail

build_packages=(
    juce-modules-source cmake ninja-build g++ pkg-config
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
    libxrender-dev libxcursor-dev libflac-dev libvorbis-dev libogg-dev libjpeg-dev libpng-dev
    zlib1g-dev fontconfig-config fonts-dejavu-core
)
test_packages=(libgtest-dev libxtst-dev xvfb xauth x11-utils imagemagick ardour)
windows_packages=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev wine wine64 icoutils xvfb xauth dpkg-dev libgtest-dev
)

case "${1:-all}" in
    build) wanted=("${build_packages[@]}") ;;
    test)  wanted=("${test_packages[@]}") ;;
    windows) wanted=("${windows_packages[@]}") ;;
    all)   wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 build|test|windows|all" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
