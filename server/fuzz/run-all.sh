#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for FUZZ_SECONDS each, on a fresh copy of its seed corpus (the repository's
# seeds stay small), and prints executions and findings per target. Crash inputs are kept in <build>/fuzz/findings.
# Usage: FUZZ_SECONDS=60 server/fuzz/run-all.sh build-asan
set -uo pipefail
build="${1:-build-asan}"
seconds="${FUZZ_SECONDS:-60}"
list="$build/fuzz/targets.txt"
[ -f "$list" ] || { echo "no fuzz targets in $build (configure it with -DORBELA_FUZZ=ON)" >&2; exit 2; }
work="$(mktemp -d /tmp/orbela-fuzz-run-XXXXXX)"
trap 'rm -rf "$work"' EXIT
findings_dir="$build/fuzz/findings"
mkdir -p "$findings_dir"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=0; total_execs=0
printf '%-24s %12s %10s %8s %s\n' target executions exec/s corpus findings
while read -r name seeds; do
  [ -n "$name" ] || continue
  corpus="$work/$name"
  mkdir -p "$corpus"
  cp "$seeds"/* "$corpus"/ 2>/dev/null
  log="$work/$name.log"
  "$build/fuzz/$name" "$corpus" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings_dir/$name-" >"$log" 2>&1
  status=$?
  execs=$(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}')
  speed=$(grep -m1 '^stat::average_exec_per_sec' "$log" | awk '{print $2}')
  size=$(ls "$corpus" | wc -l)
  if [ "$status" -eq 0 ]; then
    found=0
  else
    found=1; failed=1
    cp "$log" "$findings_dir/$name.log"
  fi
  total_execs=$((total_execs + ${execs:-0}))
  printf '%-24s %12s %10s %8s %s\n' "$name" "${execs:-?}" "${speed:-?}" "$size" \
    "$([ "$found" -eq 0 ] && echo 0 || echo "1: see $findings_dir/$name.log")"
done < "$list"
echo "fuzz: $total_execs executions in all, ${seconds} s per target, $([ "$failed" -eq 0 ] && echo 'no findings' || echo 'FINDINGS')"
exit "$failed"
