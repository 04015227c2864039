#!/bin/sh
# Installs the host into a fresh prefix and checks what the desktop needs to find it: the
# application folder (executable, update marker, icons) and, pointing into it, the launcher, the
# desktop entry that claims "orbela:" URLs and the theme's icons; and the AppStream metadata.
set -eu
build="$1"
bundle_id="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

folder="$prefix/lib/orbela"
[ -x "$folder/orbela" ] || fail "no executable in the application folder"
[ -f "$folder/.orbela-app-folder" ] || fail "the application folder carries no marker"
# Everything outside the folder that belongs to the application is a link into it.
points_into_folder() {
  [ -L "$1" ] || fail "$1 is not a link into the application folder"
  case "$(readlink -f "$1")" in "$(readlink -f "$folder")"/*) ;; *) fail "$1 points outside the application folder" ;; esac
  [ -e "$1" ] || fail "$1 is a dangling link"
}
points_into_folder "$prefix/bin/orbela"
[ -x "$prefix/bin/orbela" ] || fail "the launcher does not start the executable"
entry="$prefix/share/applications/$bundle_id.desktop"
[ -f "$entry" ] || fail "no desktop entry $entry"
grep -qx 'MimeType=x-scheme-handler/orbela;' "$entry" || fail "the entry does not claim orbela: URLs"
grep -qx "Exec=$folder/orbela %u" "$entry" || fail "the entry does not start the executable in the application folder"
for size in 32x32 128x128 256x256; do
  points_into_folder "$prefix/share/icons/hicolor/$size/apps/orbela.png"
done
points_into_folder "$prefix/share/icons/hicolor/scalable/apps/orbela.svg"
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
