#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for FUZZ_SECONDS each, on a fresh copy of its seed corpus (the repository's
# seeds stay small), and prints executions and findings per target. A target keeps fuzzing for its whole time after
# a finding (libFuzzer's fork mode, crashes, time-outs and memory blow-ups ignored but counted); every finding's
# input is kept in <build>/fuzz/findings and the log of a target with findings beside it.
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
  "$build/fuzz/$name" "$corpus" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings_dir/$name-" >"$log" 2>&1
  status=$?
  # The last progress line of fork mode: "#<executions>: cov: … oom/timeout/crash: <a>/<b>/<c> time: <s>s …".
  last=$(grep -E '^#[0-9]+: ' "$log" | tail -n 1)
  execs=$(sed -nE 's/^#([0-9]+): .*/\1/p' <<<"$last")
  # The line's own exec/s is that of its last job only: the average is executions over the time so far.
  elapsed=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$last")
  speed=$([ -n "$execs" ] && [ "${elapsed:-0}" -gt 0 ] && echo $((execs / elapsed)))
  found=$(sed -nE 's/.* oom\/timeout\/crash: ([0-9]+)\/([0-9]+)\/([0-9]+).*/\1 \2 \3/p' <<<"$last" | awk '{print $1 + $2 + $3}')
  found=${found:-0}
  # A run that ended on its own error (it could not start, say) is a finding too.
  if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then found=1; fi
  size=$(ls "$corpus" | wc -l)
  if [ "$found" -gt 0 ]; then
    failed=1
    cp "$log" "$findings_dir/$name.log"
  fi
  total_execs=$((total_execs + ${execs:-0}))
  printf '%-24s %12s %10s %8s %s\n' "$name" "${execs:-?}" "${speed:-?}" "$size" \
    "$([ "$found" -eq 0 ] && echo 0 || echo "$found: see $findings_dir/$name.log")"
done < "$list"
echo "fuzz: $total_execs executions in all, ${seconds} s per target, $([ "$failed" -eq 0 ] && echo 'no findings' || echo 'FINDINGS')"
exit "$failed"
