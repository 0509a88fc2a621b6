#!/usr/bin/env bash
# ZTPROG.EXE's speed in DOSBox at a fixed speed of the emulated machine: the time of a run on a
# list of 256 and of 2048 entries (bench/generate_list.awk, CR LF line ends, channels 1 to 256 or
# 1 to 2048). One DOSBox runs ZTPROG.EXE $repeats times on the list, and the time of as many runs
# on an empty list is taken off, so that neither DOSBox's start nor the program's counts. The
# median of several such DOSBox runs. A figure, never a pass or a failure.
#
#   bench/run_dos_benchmarks.sh [--cycles N] [--rounds N]    (the dos preset built first)
set -euo pipefail
cycles=30000
rounds=5
repeats=20
while [ $# -gt 0 ]; do
  case "$1" in
    --cycles) cycles=$2; shift ;;
    --rounds) rounds=$2; shift ;;
    *) echo "usage: $0 [--cycles N] [--rounds N]" >&2; exit 2 ;;
  esac
  shift
done
cd "$(dirname "$0")/.."
programs=$PWD/build/dos
[ -f "$programs/ZTPROG.EXE" ] || { echo "no $programs/ZTPROG.EXE: build the dos preset" >&2; exit 1; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ztprog-dos-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/c" "$scratch/d"
printf '[sdl]\noutput=surface\n[cpu]\ncore=normal\ncycles=fixed %s\n[mixer]\nnosound=true\n' \
  "$cycles" >"$scratch/d/DOSBOX.CNF"
printf '1\r\n' >"$scratch/d/IN.TXT"
{
  printf '@ECHO OFF\r\nC:\r\n'
  for _ in $(seq "$repeats"); do
    printf 'E:\\ZTPROG.EXE < D:\\IN.TXT > D:\\OUT.TXT\r\n'
  done
} >"$scratch/d/RUN.BAT"

# The median wall time of $rounds DOSBox runs on the list in C:, in milliseconds.
run_time() {
  local times=()
  for _ in $(seq "$rounds"); do
    local start end
    start=$(date +%s%N)
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$scratch/d" dosbox -conf "$scratch/d/DOSBOX.CNF" \
      -c "mount c $scratch/c" -c "mount d $scratch/d" -c "mount e $programs" -c "D:" \
      -c "CALL RUN.BAT" -c "exit" </dev/null >/dev/null 2>&1
    end=$(date +%s%N)
    grep -q "Channels Programmed" "$scratch/d/OUT.TXT" || { echo "the run failed" >&2; exit 1; }
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((rounds + 1) / 2))p"
}

: >"$scratch/c/ZT310.PRG"
empty=$(run_time)
echo "DOSBox at cycles=fixed $cycles (core=normal), median of $rounds runs of $repeats runs each"
for n in 256 2048; do
  awk -v n="$n" -f bench/generate_list.awk |
    awk -v channels="$n" '{ $1 = (NR - 1) % channels + 1; printf "%s\r\n", $0 }' \
      >"$scratch/c/ZT310.PRG"
  total=$(run_time)
  echo "$n entries: $(((total - empty) / repeats)) ms a run for the entries" \
    "($total ms for $repeats runs, $empty ms on an empty list)"
done
