#!/usr/bin/env bash
# package/dist.sh on a machine where tools are missing: with the programs named below hidden
# from the PATH, it must stop before building anything, with status 1, and say on standard error
# exactly which were not found and the one apt-get line that installs their packages.
# Skipped (status 77) where dist.sh lacks something even with the whole PATH.
#
#   bash tests/dist_tools_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash package/dist.sh --check 2>/dev/null || {
  echo "dist.sh finds something missing on this machine already: skipped"
  exit 77
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Each case: the programs hidden, then the packages the apt-get line must name, in its order.
cases=(
  "em++|emscripten"
  "clang++ ld.lld|clang lld"
  "x86_64-w64-mingw32-g++-posix em++ groff|emscripten g++-mingw-w64-x86-64-posix groff-base"
)
failures=0
for c in "${cases[@]}"; do
  hidden=${c%%|*}
  packages=${c#*|}
  bin=$scratch/bin
  rm -rf "$bin" && mkdir "$bin"
  IFS=: read -ra dirs <<<"$PATH"
  for dir in "${dirs[@]}"; do
    for program in "$dir"/*; do
      name=${program##*/}
      [[ " $hidden " == *" $name "* ]] || [ -e "$bin/$name" ] || ln -s "$program" "$bin/$name"
    done
  done
  status=0
  PATH=$bin bash package/dist.sh >"$scratch/out" 2>"$scratch/err" || status=$?
  # Only the programs hidden, in the order dist.sh looks for them.
  found=$(sed -n 's/^dist: not found: //p' "$scratch/err")
  printf 'dist: not found: %s\ndist: install what is missing (as root, or with sudo), then run bash package/dist.sh again:\napt-get install -y %s\n' \
    "$found" "$packages" >"$scratch/expected"
  if [ "$status" != 1 ] || [ -s "$scratch/out" ] || ! cmp -s "$scratch/expected" "$scratch/err" ||
    [ "$(tr ' ' '\n' <<<"$found" | sort)" != "$(tr ' ' '\n' <<<"$hidden" | sort)" ]; then
    echo "hiding $hidden: status $status, standard output:"
    cat "$scratch/out"
    echo "standard error:"
    cat "$scratch/err"
    echo "expected:"
    cat "$scratch/expected"
    failures=$((failures + 1))
  fi
done
echo "${#cases[@]} cases, $failures failed"
[ "$failures" -eq 0 ]
