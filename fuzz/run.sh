#!/usr/bin/env bash
# Runs every fuzz target of a built fuzz preset for a bounded time, all at once, each
# on a scratch copy of its committed seed corpus. Fails when any target reports a
# finding (crash, sanitizer report, leak, timeout, out of memory) or does not start.
#
#   fuzz/run.sh [BUILD_DIR]        default build/fuzz; FUZZ_SECONDS (default 60) per target
#
# Findings are kept in BUILD_DIR/fuzz-findings/NAME/; the log of each run in
# BUILD_DIR/fuzz-logs/NAME.log.
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-60}
list=$build/fuzz/fuzzers.txt
if [[ ! -s $list ]]; then
  echo "no fuzz targets listed in $list: build the fuzz preset first" >&2
  exit 1
fi

logs=$build/fuzz-logs
rm -rf "$logs" "$build/fuzz-work"
mkdir -p "$logs"

names=()
pids=()
while IFS=$'\t' read -r name executable seeds; do
  work=$build/fuzz-work/$name
  findings=$build/fuzz-findings/$name
  mkdir -p "$work" "$findings"
  [[ -d $seeds ]] && cp -r "$seeds"/. "$work"/
  "$executable" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" >"$logs/$name.log" 2>&1 &
  names+=("$name")
  pids+=($!)
done <"$list"

status=0
# cov: edges reached, of all instrumented in the program (the whole core library);
# ft: libFuzzer's features; corpus: inputs kept.
printf '%-12s %12s %8s %13s %8s %8s  %s\n' target executions exec/s cov/edges ft corpus result
for i in "${!names[@]}"; do
  name=${names[$i]}
  log=$logs/$name.log
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$done_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$done_line")
  corpus=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$done_line")
  edges=$(sed -n 's/^INFO: Loaded 1 modules *(\([0-9]*\) inline 8-bit counters.*/\1/p' "$log" | head -n 1)
  printf '%-12s %12s %8s %13s %8s %8s  %s\n' "$name" "${executions:--}" "${speed:--}" "${cov:--}/${edges:--}" \
    "${ft:--}" "${corpus:--}" "$result"
  if [[ $result != ok ]]; then
    echo "--- $log (last 40 lines)"
    tail -n 40 "$log"
  fi
done
exit $status
