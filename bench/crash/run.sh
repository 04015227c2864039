#!/usr/bin/env bash
# The long crash run: ROUNDS rounds (default 40) of concurrent writes from CLIENTS clients (default 6), each ended by
# SIGKILL at a random moment within MAX_MS (default 3000), the service restarted on the same data and every
# acknowledged write checked. Prints each round and, at the end, rounds, writes acknowledged and writes lost (0).
# Usage: make bench-crash, or BUILD_DIR=build bench/crash/run.sh
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bin="$build/server/orbela-server-crash-tests"
[ -x "$bin" ] || cmake --build "$build" --target orbela-server-crash-tests -j 2
start=$SECONDS
ORBELA_SERVER_BIN="${ORBELA_SERVER_BIN:-$build/server/orbela-server}" \
ORBELA_CRASH_ROUNDS="${ROUNDS:-40}" ORBELA_CRASH_CLIENTS="${CLIENTS:-6}" ORBELA_CRASH_MAX_MS="${MAX_MS:-3000}" \
  "$bin" --gtest_brief=1 | grep --line-buffered -vE '^(Running main|\[)'
status=${PIPESTATUS[0]}
echo "crash bench: $((SECONDS - start)) s"
exit "$status"
