#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIX_FUZZ=ON -DORVIX_TESTS=OFF -DORVIX_BENCH=OFF >/dev/null
# Only the fuzzers and what they link: the bundles and tools are built by the
# test build already.
mapfile -t fuzzers < <(grep -v '^$' build/fuzz/fuzzers.txt)
cmake --build build/fuzz -j "$(nproc)" --target "${fuzzers[@]}"
# Like the tests, the fuzzers run on nothing of the user's: no shared tuning
# library, no shared segment and a home of their own.
home="$PWD/build/fuzz/home"
mkdir -p "$home"
while read -r fuzzer; do
  [ -n "$fuzzer" ] || continue
  exe=$(find build/fuzz -type f -name "$fuzzer" -perm -u+x | head -n 1)
  corpus="tests/fuzz-corpus/$fuzzer"
  mkdir -p "build/fuzz/corpus/$fuzzer"
  seeds=(); [ -d "$corpus" ] && seeds=("$corpus")
  echo "fuzzing $fuzzer for ${seconds}s"
  env ORVIX_LIBRARY= ORVIX_SEGMENT= HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    "$exe" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      "build/fuzz/corpus/$fuzzer" "${seeds[@]}" > "build/fuzz/$fuzzer.log" 2>&1 \
    || { tail -n 60 "build/fuzz/$fuzzer.log"; exit 1; }
done < build/fuzz/fuzzers.txt
