#!/usr/bin/env bash
# The main job: installs what is missing, builds everything in Release and
# installs the plug-in bundles to ~/.vst3, the shared tuning library to
# ~/.local/lib and the command-line host to ~/.local/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The editors' file dialogs (load and save presets, export SysEx) run zenity.
if ! command -v zenity >/dev/null && ! command -v kdialog >/dev/null; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends zenity
fi
# Compiler results are cached across runs and clones where ccache is present,
# as in the test command.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIX_TESTS=OFF -DORVIX_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build/release -j "$(nproc)"
cmake --install build/release --prefix "$HOME/.local" >/dev/null

host="$HOME/.local/bin/orvix-host"
echo
echo "Installed: the plug-ins to $HOME/.vst3, libOrvix.so to $HOME/.local/lib, orvix-host to $host"
case ":$PATH:" in
*":$HOME/.local/bin:"*)
    echo "Next: orvix-host help"
    ;;
*)
    echo "$HOME/.local/bin is not on your PATH. For this shell:"
    echo "    export PATH=\"\$HOME/.local/bin:\$PATH\""
    echo "Next: $host help"
    ;;
esac
echo "Then open a VST3 host: it finds \"Orvix Rareri\" and \"Orvix MIDI Client\" in $HOME/.vst3."
