#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test; then runs the threaded tests
# under ThreadSanitizer and each fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each stage says how long it took, so that CI time can be watched as the tree grows.
stageStart=$SECONDS
stage() {
    echo "test.sh: $1 took $((SECONDS - stageStart)) s"
    stageStart=$SECONDS
}

bash scripts/deps.sh
stage "dependencies"
jobs=$(nproc)
# Compiler results are cached across runs and clones on this machine: paths
# below the repository are hashed relative to it.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVIX_SANITIZE=ON -DORVIX_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build build/asan -j "$jobs"
stage "ASan build"
# The leak checker's tracking of dynamic thread-local blocks reads a stale
# block range left by Mesa's software renderer and crashes at exit: leaks are
# still checked, only that tracking is off.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan -j "$jobs" --output-on-failure
stage "ASan tests"

# Only the threaded tests run under ThreadSanitizer: only they are built.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_TSAN=ON "${launcher[@]}" >/dev/null
cmake --build build/tsan -j "$jobs" --target threaded-tests
stage "TSan build"
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" ctest --test-dir build/tsan -j "$jobs" -L threaded --output-on-failure --no-tests=ignore
stage "TSan tests"

bash scripts/fuzz.sh "${ORVIX_FUZZ_SECONDS:-15}"
stage "fuzzers"
