#!/usr/bin/env bash
# Installs the build dependencies, builds the Release plug-in and installs Quavel.vst3 to ~/.vst3.
# With --tests: builds the same bundle in the same folder, together with the programs that test
# it, and installs nothing (scripts/test.sh runs them on it).
# Usage: scripts/build.sh [--tests]
set -euo pipefail
cd "$(dirname "$0")/.."

install=ON tests=OFF targets=(Quavel_VST3)
case "${1:-}" in
    "") ;;
    --tests) install=OFF tests=ON targets+=(quavel_module_tests quavel_juce_host_tests) ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DQUAVEL_BUILD_TESTS=$tests -DQUAVEL_BUILD_BENCH=OFF -DQUAVEL_INSTALL_TO_USER=$install
cmake --build build --target "${targets[@]}"
[ "$install" = OFF ] || echo "Installed: $HOME/.vst3/Quavel.vst3"
