#!/bin/sh
# Installs the host into a fresh prefix and checks what the desktop needs to find it:
# the executable, the desktop entry that claims "orbela:" URLs, icons and AppStream metadata.
set -eu
build="$1"
bundle_id="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$prefix/bin/orbela" ] || fail "no executable"
entry="$prefix/share/applications/$bundle_id.desktop"
[ -f "$entry" ] || fail "no desktop entry $entry"
grep -qx 'MimeType=x-scheme-handler/orbela;' "$entry" || fail "the entry does not claim orbela: URLs"
grep -qx "Exec=$prefix/bin/orbela %u" "$entry" || fail "the entry does not start the installed executable"
for size in 32x32 128x128 256x256; do
  [ -f "$prefix/share/icons/hicolor/$size/apps/orbela.png" ] || fail "no $size icon"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/orbela.svg" ] || fail "no scalable icon"
[ -f "$prefix/share/metainfo/$bundle_id.metainfo.xml" ] || fail "no AppStream metadata"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "invalid desktop entry"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$bundle_id.metainfo.xml" >/dev/null ||
    fail "invalid AppStream metadata"
fi
if command -v update-desktop-database >/dev/null; then
  grep -q "^x-scheme-handler/orbela=.*$bundle_id.desktop" "$prefix/share/applications/mimeinfo.cache" ||
    fail "the desktop database does not list the entry for orbela: URLs"
fi
echo "install test: ok"
