#!/usr/bin/env bash
# Fetches the Montserrat Bold font of the editors (not in Debian) from its
# npm package, pinned by version and checksum, into .cache/fonts/ with its
# licence beside it. Open Sans comes from Debian's fonts-open-sans.
set -euo pipefail
cd "$(dirname "$0")/.."
version=0.4.2
sha256=27dfd624c74ba3240597a643d580ea8fe043eda17aceeee50364e08d542cd78e
target=.cache/fonts/montserrat-$version
[ -f "$target/Montserrat-Bold.ttf" ] && [ -f "$target/OFL.txt" ] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@expo-google-fonts/montserrat@$version" >/dev/null)
tarball="$work/expo-google-fonts-montserrat-$version.tgz"
echo "$sha256  $tarball" | sha256sum --check --quiet
tar -xzf "$tarball" -C "$work" package/700Bold/Montserrat_700Bold.ttf package/LICENSE_FONT
mkdir -p "$target"
cp "$work/package/LICENSE_FONT" "$target/OFL.txt"
cp "$work/package/700Bold/Montserrat_700Bold.ttf" "$target/Montserrat-Bold.ttf"
