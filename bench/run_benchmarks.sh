#!/usr/bin/env bash
# The benchmarks of ztprog: the micro-benchmarks of its parts, then the program end to end.
#
#   bench/run_benchmarks.sh [--smoke] [--build-dir DIR]
#
# Builds the "bench" preset (or takes the build in DIR, configured with ZT_BUILD_BENCHMARKS=ON),
# generates lists of 256, 1,000,000 and 10,000,000 entries in a scratch directory
# (bench/generate_list.awk: a list like a real plan, channels cycling 1 to 256, values of varying
# length, LF line ends), and runs the built ztprog on each as a whole process, standard input
# "1" and standard output /dev/null, several times, each run beside a run of `wc -l` on the same
# list. It prints the median times, entries per second, peak resident memory and the ratio to
# `wc -l`; then the instructions ztprog spends on each entry of a 100,000-entry list with LF and
# with CR LF line ends, counted by valgrind's callgrind (which counts the same for the same run,
# however busy the machine); and last it compares many starts of a 256-entry run with as many
# starts of a program that only returns 0, built and linked as ztprog is.
#
# --smoke runs the micro-benchmarks briefly and the end-to-end part on the small sizes once, to
# show that everything builds and runs; its figures mean nothing. The script fails only when a
# program fails, never on a timing.
set -euo pipefail

smoke=false
build_dir=
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=true ;;
    --build-dir) build_dir=$2; shift ;;
    *) echo "usage: $0 [--smoke] [--build-dir DIR]" >&2; exit 2 ;;
  esac
  shift
done

if [ -n "$build_dir" ]; then
  build_dir=$(cd "$build_dir" && pwd)
fi
cd "$(dirname "$0")/.."
if [ -z "$build_dir" ]; then
  cmake --workflow --preset bench >/dev/null
  build_dir=$PWD/build/bench
fi
ztprog=$build_dir/ztprog
return_zero=$build_dir/bench/zt_return_zero
timer=$build_dir/bench/zt_run_timer
micro=$build_dir/bench/ztcore_bench
page_bench=$build_dir/bench/zt_page_bench
page_count=$build_dir/bench/zt_page_keystroke_count

if $smoke; then
  sizes=(256 100000)
  rounds=1
  starts=20
  start_rounds=1
  micro_options=(--benchmark_min_time=0.01)
else
  sizes=(256 1000000 10000000)
  rounds=0 # chosen by size below
  starts=1000
  start_rounds=5
  micro_options=()
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/ztprog-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf '1\n' >"$scratch/answer"

echo "== micro-benchmarks"
"$micro" "${micro_options[@]}"

echo
echo "== one keystroke of the page, through its C interface as its worker calls it"
"$page_bench" "${micro_options[@]}"

# The list of $1 entries, LF line ends (CR LF with $2 = crlf), as bench/bench_support.cpp
# generates it too.
generate_list() {
  awk -v n="$1" -v crlf="$([ "${2:-}" = crlf ] && echo 1 || echo 0)" -f bench/generate_list.awk
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The spread of the values on standard input: (largest - smallest) / median, in percent.
spread() { sort -g | awk '{ v[NR] = $1 } END { m = v[int((NR + 1) / 2)]; printf "%.0f", 100 * (v[NR] - v[1]) / m }'; }

echo
echo "== end to end: ztprog < answer > /dev/null, each run beside a run of wc -l < list"
printf '%10s %6s %11s %10s %12s %10s %9s %9s %10s\n' entries runs ztprog_ms spread_% \
  entries_per_s peak_kib wc_l_ms wc_spr_% ratio_wc
declare -A median_ms
for n in "${sizes[@]}"; do
  dir=$scratch/$n
  mkdir "$dir"
  generate_list "$n" >"$dir/ZT310.prg"
  # The run must be a whole, successful one before its time means anything.
  if ! report=$(cd "$dir" && "$ztprog" <"$scratch/answer" | tail -n 1) ||
    [ "$report" != "Channels Programmed: $n" ]; then
    echo "ztprog failed on $n entries; its last line: \"$report\"" >&2
    exit 1
  fi
  r=$rounds
  if [ "$r" -eq 0 ]; then
    case $n in 256) r=31 ;; 1000000) r=11 ;; *) r=5 ;; esac
  fi
  : >"$dir/prog.times"
  : >"$dir/wc.times"
  peak=0
  for ((i = 0; i < r; i++)); do
    (cd "$dir" && "$timer" 1 "$scratch/answer" "$ztprog") >"$dir/one"
    read -r seconds kib <"$dir/one"
    echo "$seconds" >>"$dir/prog.times"
    [ "$kib" -gt "$peak" ] && peak=$kib
    (cd "$dir" && "$timer" 1 ZT310.prg wc -l) | cut -d' ' -f1 >>"$dir/wc.times"
  done
  prog=$(median <"$dir/prog.times")
  wc_l=$(median <"$dir/wc.times")
  median_ms[$n]=$(awk -v s="$prog" 'BEGIN { printf "%.3f", 1000 * s }')
  awk -v n="$n" -v r="$r" -v p="$prog" -v ps="$(spread <"$dir/prog.times")" -v k="$peak" \
    -v w="$wc_l" -v ws="$(spread <"$dir/wc.times")" 'BEGIN {
      printf "%10d %6d %11.3f %10s %12.0f %10d %9.3f %9s %10.2f\n",
        n, r, 1000 * p, ps, n / p, k, 1000 * w, ws, p / w }'
  rm -f "$dir/ZT310.prg" "$dir/ZT310.bin"
done
if [ -n "${median_ms[10000000]:-}" ]; then
  awk -v a="${median_ms[1000000]}" -v b="${median_ms[10000000]}" \
    'BEGIN { printf "10,000,000 entries take %.2f times the time of 1,000,000\n", b / a }'
fi

echo
if command -v valgrind >/dev/null 2>&1; then
  # The instructions of a run on an empty list are taken off, so that what is left is the cost
  # of the entries alone.
  n=100000
  $smoke && n=1000
  echo "== instructions per entry (callgrind): $n entries, the run on an empty list taken off"
  dir=$scratch/callgrind
  mkdir "$dir"
  instructions() {
    (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$ztprog" \
      <"$scratch/answer" 2>&1 >/dev/null | sed -n 's/.*Collected : *//p')
  }
  : >"$dir/ZT310.prg"
  empty=$(instructions)
  declare -A per_entry
  for line_end in lf crlf; do
    generate_list "$n" "$line_end" >"$dir/ZT310.prg"
    all=$(instructions)
    per_entry[$line_end]=$(awk -v a="$all" -v e="$empty" -v n="$n" 'BEGIN { printf "%.1f", (a - e) / n }')
    printf '%6s: %d instructions, %d for the empty list, %s an entry\n' "$line_end" "$all" "$empty" \
      "${per_entry[$line_end]}"
  done
  awk -v l="${per_entry[lf]}" -v c="${per_entry[crlf]}" \
    'BEGIN { printf "CR LF costs %.3f times LF an entry\n", c / l }'

  # One keystroke of the page (the cell set, the list analysed, the rows, diagnostics and echo
  # lines in sight asked for), counted alone: callgrind collects inside keystroke_for_count.
  echo "== one keystroke of the page (callgrind): instructions and calls"
  for list in example 256 2048 100000; do
    $smoke && [ "$list" = 100000 ] && continue
    out=$dir/keystroke.out
    (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file="$out" \
      --toggle-collect='*keystroke_for_count*' "$page_count" "$list" 1 >/dev/null 2>&1)
    awk -v list="$list" '/^(summary|totals):/ && !ir { ir = $2 }
      /^calls=/ { split($0, a, /[= ]/); calls += a[2] }
      END { printf "%8s lines: %d instructions, %d calls\n", list == "example" ? "40" : list, ir, calls }' "$out"
    rm -f "$out"
  done
else
  echo "== instructions per entry: skipped, valgrind is not installed"
fi

echo
echo "== start-up: $starts starts of ztprog on 256 entries against $starts of a program that only returns 0"
dir=$scratch/starts
mkdir "$dir"
generate_list 256 >"$dir/ZT310.prg"
: >"$dir/prog.times"
: >"$dir/zero.times"
for ((i = 0; i < start_rounds; i++)); do
  (cd "$dir" && "$timer" "$starts" "$scratch/answer" "$return_zero") | cut -d' ' -f1 >>"$dir/zero.times"
  (cd "$dir" && "$timer" "$starts" "$scratch/answer" "$ztprog") | cut -d' ' -f1 >>"$dir/prog.times"
done
awk -v n="$starts" -v r="$start_rounds" -v p="$(median <"$dir/prog.times")" \
  -v ps="$(spread <"$dir/prog.times")" -v z="$(median <"$dir/zero.times")" \
  -v zs="$(spread <"$dir/zero.times")" 'BEGIN {
    printf "median of %d rounds: ztprog %.1f us a start (spread %s%%), return 0: %.1f us (spread %s%%), ratio %.2f\n",
      r, 1e6 * p / n, ps, 1e6 * z / n, zs, p / z }'
