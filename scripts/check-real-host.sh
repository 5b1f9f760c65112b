#!/usr/bin/env bash
# Checks that a real Linux VST3 host loads a bundle: Ardour's plug-in scanner
# (Debian package "ardour", installed here when missing) scans the bundle and
# its cache entry must show the expected class.
#
# usage: check-real-host.sh BUNDLE NAME VENDOR CATEGORY CLASS-ID
set -euo pipefail
if [ $# -ne 5 ]; then
  echo "usage: $0 BUNDLE NAME VENDOR CATEGORY CLASS-ID" >&2
  exit 2
fi
bundle=$1 name=$2 vendor=$3 category=$4 uid=$5
scanner=/usr/lib/ardour7/ardour-vst3-scanner

if [ ! -x "$scanner" ]; then
  # Several checks may run at once (ctest -j): one installs, the others wait.
  exec 9>"${TMPDIR:-/tmp}/orvix-ardour-install.lock"
  flock 9
  if [ ! -x "$scanner" ]; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
      --no-install-recommends ardour >/dev/null
  fi
  flock -u 9
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The scanner writes its cache under $HOME; a copy keeps the build tree clean.
cp -r "$bundle" "$work/"
copy="$work/$(basename "$bundle")"
module="$copy/Contents/x86_64-linux/$(basename "$bundle" .vst3).so"
[ -f "$module" ] || { echo "FAIL: no module $module" >&2; exit 1; }

# A bundle from the sanitizer build needs the sanitizer runtimes loaded first.
preload=""
# (grep reads all of ldd's output: with pipefail, an early exit of grep -q
# would let ldd die of SIGPIPE and the test would see no match.)
if ldd "$module" | grep libasan >/dev/null; then
  preload="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)"
fi

# The cache entry is written once the scan is done; the scanner's own exit
# may stall with preloaded sanitizer runtimes, so it is stopped once it
# reports the saved entry (or after two minutes), and the verdict comes from
# the cache entry alone.
HOME="$work" LD_LIBRARY_PATH=/usr/lib/ardour7 LD_PRELOAD="$preload" ASAN_OPTIONS=detect_leaks=0 \
  "$scanner" -f -v "$copy" >"$work/scan.log" 2>&1 &
pid=$!
for _ in $(seq 1200); do
  kill -0 "$pid" 2>/dev/null || break
  grep -q "Saved VST3 plugin cache" "$work/scan.log" && break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true

cache=$(find "$work/.cache" -name '*.v3i' 2>/dev/null | head -n 1)
if [ -z "$cache" ]; then
  echo "FAIL: the scanner wrote no cache entry" >&2
  cat "$work/scan.log" >&2
  exit 1
fi
status=0
for field in "uid=\"$uid\"" "name=\"$name\"" "vendor=\"$vendor\"" "category=\"$category\""; do
  if ! grep -qF "$field" "$cache"; then
    echo "FAIL: expected $field" >&2
    status=1
  fi
done
if [ $status -ne 0 ]; then cat "$cache" >&2; exit 1; fi
echo "ok: $name ($uid) by $vendor, $category"
