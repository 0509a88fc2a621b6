#!/usr/bin/env bash
# package/dist.sh on a machine where programs are missing: with programs hidden from the PATH,
# `dist.sh --check` must stop with status 1, print nothing on standard output, and say on
# standard error exactly which were not found and the one apt-get line that installs their
# packages. Without git it must name git, unless SOURCE_DATE_EPOCH gives the time git would.
#
# `needed` is every program without which a whole build of dist/ fails, with the Debian package
# that gives it (without strip or g++ it made other bytes, and the package presets now stop
# instead): they were found by building dist/ with each program the build runs removed in turn
# from /usr/bin and /usr/sbin (a whiteout in an overlay, in a mount namespace of its own, as
# though the package were not installed), with Debian's PATH. Programs of Debian's Essential
# packages (bash, coreutils, dash, dpkg, grep, gzip, sed, tar), which every Debian system has,
# are not looked for.
# Skipped (status 77) where dist.sh lacks something even with the whole PATH.
#
#   bash tests/dist_tools_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
unset SOURCE_DATE_EPOCH
bash package/dist.sh --check 2>/dev/null || {
  echo "dist.sh finds something missing on this machine already: skipped"
  exit 77
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

needed=(
  # Every build.
  cmake:cmake cpack:cmake make:make g++:g++ gcc-ar-12:gcc-12 gcc-ranlib-12:gcc-12 as:binutils
  ld:binutils ar:binutils ranlib:binutils strip:binutils
  # The .deb and the .tar.gz.
  file:file python3:python3
  # The page.
  em++:emscripten emcc:emscripten em-config:emscripten emar:emscripten emranlib:emscripten
  node:nodejs clang-14:clang-14 clang++-14:clang-14 wasm-ld-14:lld-14 llvm-ar-14:llvm-14
  llvm-nm-14:llvm-14 llvm-ranlib-14:llvm-14 wasm-opt:binaryen wasm-metadce:binaryen
  wasm-emscripten-finalize:binaryen
  # The arm64 programs.
  aarch64-linux-gnu-g++:g++-aarch64-linux-gnu aarch64-linux-gnu-gcc-ar-12:gcc-12-aarch64-linux-gnu
  aarch64-linux-gnu-gcc-ranlib-12:gcc-12-aarch64-linux-gnu
  aarch64-linux-gnu-ld:binutils-aarch64-linux-gnu aarch64-linux-gnu-strip:binutils-aarch64-linux-gnu
  # The Windows programs and the zip.
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-gcc-ar-posix:gcc-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-gcc-ranlib-posix:gcc-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-as:binutils-mingw-w64-x86-64 x86_64-w64-mingw32-ld:binutils-mingw-w64-x86-64
  x86_64-w64-mingw32-ar:binutils-mingw-w64-x86-64 x86_64-w64-mingw32-strip:binutils-mingw-w64-x86-64
  groff:groff-base troff:groff-base grotty:groff-base unzip:unzip
  # The time of the commit.
  git:git
)
# Programs dist.sh looks for as the sign of a package the README names, though the build gets by
# without that one program today: the .deb's dependencies come from dpkg-shlibdeps (none, for
# static programs), and the DOS build takes clang++-14 and llvm-14's own ld.lld first.
signs=(
  dpkg-shlibdeps:dpkg-dev clang++:clang ld.lld:lld
)

# Each case: the programs hidden, then the packages the apt-get line must name, in its order.
# Every program alone, then a few together: a package named once for programs that share it.
cases=()
for entry in "${needed[@]}" "${signs[@]}"; do
  cases+=("${entry%%:*}|${entry#*:}")
done
cases+=(
  "clang++ ld.lld|clang lld"
  "x86_64-w64-mingw32-g++-posix em++ groff|emscripten g++-mingw-w64-x86-64-posix groff-base"
  "as ld strip git file|binutils file git"
)

# A PATH of symlinks to every program of the PATH, each name once, as the PATH would find it;
# a case moves the programs it hides aside and back.
bin=$scratch/bin
aside=$scratch/aside
mkdir "$bin" "$aside"
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  # A name that an earlier folder gave stays that folder's, as on the PATH.
  [ ! -d "$dir" ] || ln -s -- "$dir"/* "$bin/" 2>/dev/null || true
done
hide() {
  local name
  for name in "$@"; do
    [ -e "$bin/$name" ] || { echo "no $name on this PATH to hide"; exit 2; }
    mv "$bin/$name" "$aside/"
  done
}
show_again() {
  mv "$aside"/* "$bin/"
}

failures=0
for c in "${cases[@]}"; do
  hidden=${c%%|*}
  packages=${c#*|}
  # shellcheck disable=SC2086 # the names, one word each
  hide $hidden
  status=0
  PATH=$bin bash package/dist.sh --check >"$scratch/out" 2>"$scratch/err" || status=$?
  show_again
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

# With SOURCE_DATE_EPOCH set, git is not needed; without it, and in a tree that git does not know
# as a checkout, dist.sh says there is no time to take, before it builds anything.
hide git
status=0
SOURCE_DATE_EPOCH=1700000000 PATH=$bin bash package/dist.sh --check >"$scratch/out" 2>&1 || status=$?
show_again
if [ "$status" != 0 ] || [ -s "$scratch/out" ]; then
  echo "with SOURCE_DATE_EPOCH and no git: status $status, output:"
  cat "$scratch/out"
  failures=$((failures + 1))
fi
status=0
GIT_DIR=$scratch/no-repository bash package/dist.sh --check >"$scratch/out" 2>"$scratch/err" || status=$?
echo "dist: no SOURCE_DATE_EPOCH and no git commit to take it from" >"$scratch/expected"
if [ "$status" != 1 ] || [ -s "$scratch/out" ] || ! cmp -s "$scratch/expected" "$scratch/err"; then
  echo "outside a git checkout, without SOURCE_DATE_EPOCH: status $status, standard error:"
  cat "$scratch/err"
  failures=$((failures + 1))
fi
echo "$((${#cases[@]} + 2)) cases, $failures failed"
[ "$failures" -eq 0 ]
