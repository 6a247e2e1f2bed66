#!/usr/bin/env bash
# Installs the build dependencies, builds the Release plug-in and installs Quavel.vst3 to ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DQUAVEL_BUILD_TESTS=OFF -DQUAVEL_BUILD_BENCH=OFF -DQUAVEL_INSTALL_TO_USER=ON
cmake --build build --target Quavel_VST3
echo "Installed: $HOME/.vst3/Quavel.vst3"
