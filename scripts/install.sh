#!/usr/bin/env bash
# The main job: installs what is missing, builds everything in Release and
# installs the plug-in bundles to ~/.vst3, the shared tuning library to
# ~/.local/lib and the command-line host to ~/.local/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIX_TESTS=OFF -DORVIX_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
cmake --install build/release --prefix "$HOME/.local"
