#!/usr/bin/env bash
# Runs every benchmark of a built bench preset and prints each one's table of ours,
# anchor and ratio. The bench preset builds with the release presets' build type
# (RelWithDebInfo: -O2), so the figures are those of the library that ships.
#
#   bench/run.sh [BUILD_DIR]           a measurement: 10 repetitions each, interleaved at
#                                      random, the shortest taken (default build/bench);
#                                      the binding's on .NET: 25 iterations of 0.1 s, medians
#   bench/run.sh --brief [BUILD_DIR]   one iteration of each (BenchmarkDotNet's dry job),
#                                      quietly: proves they still run (CI); fails when one
#                                      fails, showing its output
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

# The binding: its benchmarks on .NET (BenchmarkDotNet) where the .NET SDK is present,
# and under Mono where Mono is present too, both run from a directory whose en.mo is the
# catalogue of the host's-path benchmarks, against the native library of this build.
# Everything they build and write stays under $build/bench/dotnet.
if command -v dotnet >/dev/null; then
  dotnet_out=$build/bench/dotnet
  work=$dotnet_out/run
  mkdir -p "$work"
  export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1
  build_binding_bench() {
    dotnet build "$1" -c Release --artifacts-path "$dotnet_out" >"$work/$2.build.log" 2>&1
  }
  if catalogue=$("$build/bench/benchCatalogPath") && cp "$catalogue" "$work/en.mo" &&
    build_binding_bench bench/dotnet/HostKit.Benchmarks HostKit.Benchmarks; then
    mono_figures=()
    if command -v mono >/dev/null; then
      if build_binding_bench bench/dotnet/BindingBench.csproj BindingBench &&
        (cd "$work" && LD_LIBRARY_PATH="$build/src" TMPDIR="$PWD" \
          mono "$dotnet_out/bin/BindingBench/release/BindingBench.exe" en.mo mono.tsv \
          $($brief && echo --brief)) >"$work/mono.log" 2>&1; then
        if $brief; then echo "binding (Mono): ran"; else echo "=== binding (Mono), $catalogue"; cat "$work/mono.log"; fi
        mono_figures=(--mono mono.tsv)
      else
        echo "binding (Mono): FAILED"
        cat "$work/BindingBench.build.log" "$work/mono.log" 2>/dev/null
        status=1
      fi
    else
      echo "binding (Mono): skipped, mono is absent"
    fi
    if (cd "$work" && LD_LIBRARY_PATH="$build/src" TMPDIR="$PWD" \
      dotnet "$dotnet_out/bin/HostKit.Benchmarks/release/HostKit.Benchmarks.dll" en.mo "${mono_figures[@]}" \
      $($brief && echo --brief)) >"$work/dotnet.log" 2>&1; then
      if $brief; then echo "binding (.NET): ran"; else echo "=== binding (.NET), $catalogue"; cat "$work/dotnet.log"; fi
    else
      echo "binding (.NET): FAILED"
      cat "$work/dotnet.log"
      status=1
    fi
  else
    echo "binding (.NET): FAILED to prepare"
    cat "$work/HostKit.Benchmarks.build.log" 2>/dev/null
    status=1
  fi
else
  echo "binding (.NET and Mono): skipped, the .NET SDK (dotnet) is absent"
fi
exit $status
