#!/usr/bin/env bash
# Time to first contentful paint and memory of the Orbela window, against surf (a minimal browser on
# the same web engine) opening the same web build, in one run. Prints the figures and their ratio.
#
#   BUILD_DIR=build RUNS=5 bench/host/run.sh
#
# Each start gets a fresh virtual display, session bus and home. The host shows its embedded build;
# surf loads the same build (the one the host was built from) from a local static server.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD_DIR="$(cd "${BUILD_DIR:-$root/build}" && pwd)"
RUNS="${RUNS:-5}"
SETTLE_MS="${SETTLE_MS:-3000}"
host="${ORBELA_HOST_BIN:-$BUILD_DIR/host/orbela}"
out="$root/bench/out/host"
mkdir -p "$out"

[ -x "$host" ] || { echo "bench: no host executable at $host (build it first)" >&2; exit 1; }
web="$(sed -n 's/^ORBELA_WEB_DIST:PATH=//p' "$BUILD_DIR/CMakeCache.txt")"
[ -f "$web/index.html" ] || { echo "bench: the embedded web build $web is gone" >&2; exit 1; }

if ! command -v surf >/dev/null; then
  echo "bench: installing surf"
  sudo_cmd=""; [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq surf >/dev/null
fi

helper="$out/first-paint"
cc -O2 -o "$helper" "$root/bench/host/first_paint.c" $(pkg-config --cflags --libs x11)

# The same web build over HTTP for surf.
server_log="$out/static-server.log"
python3 -u -m http.server --bind 127.0.0.1 0 --directory "$web" >"$server_log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's/.*port \([0-9][0-9]*\).*/\1/p' "$server_log" | head -n1)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "bench: the static server did not start" >&2; exit 1; }
page="http://127.0.0.1:$port/"

# measure NAME PROGRAM [ARGS...]: one cold start; appends a JSON line to $out/NAME.jsonl
measure() {
  local name="$1"; shift
  local tmp; tmp="$(mktemp -d)"
  mkdir -p "$tmp/services" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/runtime"
  chmod 700 "$tmp/runtime"
  cat >"$tmp/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=$tmp</listen><auth>EXTERNAL</auth>
<servicedir>$tmp/services</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$tmp/display" 2>/dev/null &
  local xvfb=$!
  for _ in $(seq 1 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
  local result status=0
  result="$(env -i PATH="$PATH" LANG=C.UTF-8 DISPLAY=":$(head -n1 "$tmp/display")" NO_AT_BRIDGE=1 \
      HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache" \
      XDG_RUNTIME_DIR="$tmp/runtime" \
      dbus-run-session --config-file "$tmp/bus.conf" -- "$helper" --settle "$SETTLE_MS" -- "$@" 2>"$tmp/stderr")" || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  if [ "$status" -ne 0 ]; then
    echo "bench: $name failed: $(tail -n3 "$tmp/stderr")" >&2
  else
    echo "$result" >>"$out/$name.jsonl"
    echo "  $name: $result"
  fi
  rm -rf "$tmp"
}

rm -f "$out/orbela.jsonl" "$out/surf.jsonl"
echo "bench: $RUNS cold starts each; page $page (surf) and the embedded build (Orbela)"
for run in $(seq 1 "$RUNS"); do
  echo "run $run"
  # Alternate the order so that a busy moment of the machine does not favour one side.
  if [ $((run % 2)) -eq 1 ]; then
    measure orbela "$host"
    measure surf surf "$page"
  else
    measure surf surf "$page"
    measure orbela "$host"
  fi
done

python3 - "$out/orbela.jsonl" "$out/surf.jsonl" <<'PY'
import json, statistics, sys
def load(path):
    try:
        return [json.loads(l) for l in open(path) if l.strip()]
    except FileNotFoundError:
        return []
orbela, surf = load(sys.argv[1]), load(sys.argv[2])
if not orbela or not surf:
    sys.exit("bench: not enough successful runs to compare")
def med(rows, key):
    return statistics.median(r[key] for r in rows)
rows = [
    ("time to first paint (ms)", "first_paint_ms", 1),
    ("memory, PSS of all processes (MiB)", "pss_kib", 1024),
    ("memory, RSS of all processes (MiB)", "rss_kib", 1024),
]
print()
print(f"medians of {len(orbela)} Orbela and {len(surf)} surf starts")
print(f"{'':38} {'Orbela':>10} {'surf':>10} {'ratio':>8}")
for label, key, div in rows:
    a, b = med(orbela, key) / div, med(surf, key) / div
    print(f"{label:38} {a:10.1f} {b:10.1f} {a / b:8.2f}")
print(f"{'processes':38} {med(orbela, 'processes'):10.0f} {med(surf, 'processes'):10.0f}")
PY
