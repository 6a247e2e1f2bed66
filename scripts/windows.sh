#!/usr/bin/env bash
# Cross-builds the Windows x64 module with MinGW-w64 and tests it under Wine.
# Usage: scripts/windows.sh deps|libs|build|test
#   deps   installs the MinGW-w64 toolchain, Wine, icoutils and Xvfb (quick when present)
#   libs   deps, then the static libpng and libjpeg for the target (build-win-deps/)
#   build  libs, then the Release module and the test programs (build-win/)
#   test   build, then every Windows test: the module's exports, imports and resources, and
#          the test programs under Wine. Prints SKIP and exits 0 when the toolchain is absent
#          and cannot be installed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

deps_dir=$root/build-win-deps
build_dir=$root/build-win
triple=x86_64-w64-mingw32
jobs=$(nproc)

install_deps() {
    scripts/install-deps.sh build
    scripts/install-deps.sh windows
}

toolchain_present() {
    command -v $triple-g++-posix >/dev/null && command -v $triple-windres >/dev/null \
        && command -v wine >/dev/null && command -v wrestool >/dev/null
}

# Fetches into $src_dir the newest version of a source package that the sources of
# $apt_options serve in full (a mirror or proxy may list a version whose files it does not
# hold), trying older ones in turn.
fetch_source() {
    local package=$1 version
    for version in $(apt-cache "${apt_options[@]}" madison "$package" \
                         | awk -F'|' '$3 ~ /Sources$/ { gsub (/ /, "", $2); print $2 }' | sort -rVu); do
        (cd "$src_dir" && apt-get -qq "${apt_options[@]}" source "$package=$version" >/dev/null 2>&1) && return 0
        echo "   $package $version could not be fetched; trying an older version" >&2
    done
    return 1
}

# Debian ships no MinGW libpng/libjpeg: build both from Debian's source packages as static
# libraries for the target. apt runs on a private source list and cache inside
# build-win-deps/, so the machine's apt configuration is left alone; the list names the
# machine's own package sources (scripts/deb-src-list.sh), so a mirror or proxy it uses
# serves the sources too.
build_image_libs() {
    local prefix=$deps_dir/prefix
    local stamp=$prefix/.complete
    [ -f "$stamp" ] && return 0

    local apt_dir=$deps_dir/apt src_dir=$deps_dir/src
    rm -rf "$deps_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$src_dir"
    : > "$apt_dir/sources.list"
    scripts/deb-src-list.sh > "$apt_dir/sources.list.d/machine-src.sources"
    if [ ! -s "$apt_dir/sources.list.d/machine-src.sources" ]; then
        echo "error: the machine's apt configuration has no deb entries to take source packages from" >&2
        exit 1
    fi
    local apt_options=(
        -o Dir::Etc::SourceList="$apt_dir/sources.list"
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
        -o Dir::State::Lists="$apt_dir/lists"
        -o Dir::Cache="$apt_dir/cache"
        -o APT::Sandbox::User=root
    )
    echo "== Fetching the libpng and libjpeg-turbo sources"
    apt-get -qq "${apt_options[@]}" update
    local package
    for package in libpng1.6 libjpeg-turbo; do
        fetch_source "$package" || { echo "error: no version of the source package $package could be fetched" >&2; exit 1; }
    done

    mkdir -p "$prefix/lib" "$prefix/include"
    local cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
                 -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix")

    echo "== Building static libpng"
    local png_src
    png_src=$(find "$src_dir" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)
    cmake -S "$png_src" -B "$deps_dir/libpng" "${cross[@]}" -Wno-dev \
          -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
          -DZLIB_LIBRARY=/usr/$triple/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triple/include >/dev/null
    cmake --build "$deps_dir/libpng" -j "$jobs" --target png_static >/dev/null
    install -m 644 "$deps_dir"/libpng/libpng16.a "$prefix/lib/libpng16.a"
    install -m 644 "$deps_dir"/libpng/libpng16.a "$prefix/lib/libpng.a"
    install -m 644 "$png_src"/png.h "$png_src"/pngconf.h "$deps_dir"/libpng/pnglibconf.h "$prefix/include/"

    echo "== Building static libjpeg (libjpeg-turbo, no SIMD)"
    local jpeg_src
    jpeg_src=$(find "$src_dir" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
    cmake -S "$jpeg_src" -B "$deps_dir/libjpeg" "${cross[@]}" -Wno-dev \
          -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
    cmake --build "$deps_dir/libjpeg" -j "$jobs" --target jpeg-static >/dev/null
    install -m 644 "$deps_dir"/libjpeg/libjpeg.a "$prefix/lib/libjpeg.a"
    # JUCE's loader defines JPEG_INTERNALS, which needs the internal header as well.
    install -m 644 "$jpeg_src"/jpeglib.h "$jpeg_src"/jmorecfg.h "$jpeg_src"/jerror.h \
                   "$jpeg_src"/jpegint.h "$deps_dir"/libjpeg/jconfig.h "$prefix/include/"

    rm -rf "$src_dir" "$apt_dir/cache" "$deps_dir/libpng" "$deps_dir/libjpeg"
    touch "$stamp"
}

build() {
    build_image_libs
    echo "== Windows build (Release)"
    # Debian's JUCE package config, found on the build machine rather than in the target's root.
    local juce_dir
    juce_dir=$(ls -d /usr/lib/x86_64-linux-gnu/cmake/JUCE-* | sort -V | tail -n 1)
    cmake -S . -B "$build_dir" -G Ninja \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
          -DCMAKE_BUILD_TYPE=Release -DJUCE_DIR="$juce_dir" \
          -DQUAVEL_INSTALL_TO_USER=OFF -DQUAVEL_BUILD_TESTS=ON -DQUAVEL_BUILD_BENCH=OFF
    cmake --build "$build_dir" -j "$jobs"
}

run_tests() {
    install_deps || echo "warning: could not install the Windows packages" >&2
    if ! toolchain_present; then
        echo "SKIP: Windows tests: the MinGW-w64 toolchain, Wine or icoutils is missing and could not be installed"
        exit 0
    fi
    build
    echo "== Windows tests"
    export WINEPREFIX=$build_dir/wine
    trap 'timeout 20 wineserver -k 2>/dev/null || true' EXIT
    # The host window test shows the plug-in's view: Wine draws it on a private X server.
    local rc=0
    scripts/with-xvfb.sh bash -c 'export QUAVEL_WINE_DISPLAY=$DISPLAY
                                  ctest --test-dir "$1" --output-on-failure -j "$2"; rc=$?
                                  timeout 60 wineserver -w || true
                                  exit $rc' _ "$build_dir" "$jobs" || rc=$?
    return "$rc"
}

case "${1:-}" in
    deps)  install_deps ;;
    libs)  install_deps; build_image_libs ;;
    build) install_deps; build ;;
    test)  run_tests ;;
    *) echo "usage: $0 deps|libs|build|test" >&2; exit 2 ;;
esac
