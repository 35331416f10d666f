#!/usr/bin/env bash
# Runs every benchmark of a built bench preset and prints each one's table of ours,
# anchor and ratio.
#
#   bench/run.sh [BUILD_DIR]           a measurement: 10 repetitions each, interleaved at
#                                      random, the shortest taken (default build/bench)
#   bench/run.sh --brief [BUILD_DIR]   one iteration of each, quietly: proves they still
#                                      run (CI); fails when one fails, showing its output
#
# The figures are no test verdict: this script fails only when a benchmark cannot run.
set -uo pipefail
cd "$(dirname "$0")/.."

brief=false
if [[ ${1:-} == --brief ]]; then
  brief=true
  shift
fi
build=${1:-build/bench}
[[ -d $build ]] && build=$(cd "$build" && pwd)
list=$build/bench/benchmarks.txt
if [[ ! -s $list ]]; then
  echo "no benchmarks listed in $list: build the bench preset first" >&2
  exit 1
fi

status=0
while IFS=$'\t' read -r name executable; do
  if $brief; then
    log=$build/bench/$name.brief.log
    if "$executable" --benchmark_min_time=0 >"$log" 2>&1; then
      echo "$name: ran"
    else
      echo "$name: FAILED"
      cat "$log"
      status=1
    fi
  else
    echo "=== $name"
    "$executable" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
      --benchmark_min_time=0.2 || status=1
  fi
done <"$list"

# The binding under Mono, where Mono is present: compiled with the binding's own source,
# run from a directory whose en.mo is the catalogue of the host's-path benchmarks.
if command -v mcs >/dev/null && command -v mono >/dev/null; then
  work=$build/bench/binding
  mkdir -p "$work"
  if catalogue=$("$build/bench/benchCatalogPath") && cp "$catalogue" "$work/en.mo" &&
    mcs -nologo -unsafe -optimize+ -target:exe -out:"$work/BindingBench.exe" \
      bindings/dotnet/HostKit.cs bench/dotnet/BindingBench.cs >"$work/compile.log" 2>&1; then
    $brief || echo "=== binding (Mono), $catalogue"
    if (cd "$work" && LD_LIBRARY_PATH="$build/src" TMPDIR="$PWD" mono BindingBench.exe en.mo \
      $($brief && echo --brief)) >"$work/run.log" 2>&1; then
      if $brief; then echo "binding (Mono): ran"; else cat "$work/run.log"; fi
    else
      echo "binding (Mono): FAILED"
      cat "$work/run.log"
      status=1
    fi
  else
    echo "binding (Mono): FAILED to prepare"
    cat "$work/compile.log" 2>/dev/null
    status=1
  fi
else
  echo "binding (Mono): skipped, mcs or mono is absent"
fi
exit $status
