#!/usr/bin/env bash
# Builds every file a user downloads into one folder, dist/, and a SHA256SUMS of them:
#
#   ztprog_VERSION_amd64.deb, ztprog-VERSION-linux-x86_64.tar.gz    64-bit PC Linux
#   ztprog_VERSION_arm64.deb, ztprog-VERSION-linux-aarch64.tar.gz   64-bit ARM Linux (Raspberry Pi)
#   ztprog-VERSION-win64.zip                                         Windows, with the page and DOS\
#   ztprog.html                                                      the browser page alone
#   SHA256SUMS                                                       sha256sum -c SHA256SUMS
#
# Each comes from its preset: package-web (the page alone, without its tests and so without the
# native programs they compare it with; built first, since every package carries it),
# package-dos (ZTPROG.EXE and ZTIMAGE.EXE, for the zip's DOS\ folder, without their tests),
# package, package-arm64 and package-windows. Any step that fails fails the whole: dist/ is
# emptied first and filled only at the end, so a dist/ with files in it is a whole one. The tests
# are not run here (.ci/run runs them, and .ci/packages checks these files).
#
# Needs, on Debian: cmake g++ make dpkg-dev file emscripten g++-aarch64-linux-gnu
# g++-mingw-w64-x86-64-posix groff-base unzip clang lld python3 lib32stdc++-12-dev libc6-dev-i386,
# and git (unless SOURCE_DATE_EPOCH is set). It looks for every program of theirs that the build
# runs before it builds anything, and when any is missing it names them and their packages in
# one apt-get line and stops; --check does only that.
#
# It builds with every core (CMAKE_BUILD_PARALLEL_LEVEL, when set, says how many jobs), and the
# same commit gives the same bytes wherever, whenever and by whomever it is built: every time in a
# package is the commit's (SOURCE_DATE_EPOCH, unless set), the archives hold their entries in name
# order, owned by root and with modes set, not taken from the umask (package/repack.py, and the
# folders' modes in cmake/packaging.cmake), SHA256SUMS names the files in byte order whatever the
# locale, and no program holds the path of the tree it was built in.
#
#   bash package/dist.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "dist: $*" >&2
  exit 1
}

# What the build runs or reads, each with the Debian package that gives it: a program looked
# for on the PATH, or a file (the 32-bit C++ headers of the DOS build). Without any of these the
# build fails, or would make other bytes (CPack without a strip packages the programs unstripped;
# without g++, CMake takes clang++); tests/dist_tools_test.sh says how they were found.
# dpkg-shlibdeps, clang++ and ld.lld stand for packages that the README names, though the build
# gets by without those programs alone. Programs of Debian's Essential packages (bash, coreutils,
# dpkg, grep, gzip, sed, tar), which every Debian system has, are not named.
requirements=(
  # Every build: CMake and make, and the PC's compiler with its linker, archivers and strip.
  cmake:cmake cpack:cmake make:make g++:g++ gcc-ar-12:gcc-12 gcc-ranlib-12:gcc-12
  as:binutils ld:binutils ar:binutils ranlib:binutils strip:binutils
  # The .deb and the .tar.gz: CPack's .deb wants file and dpkg-shlibdeps; the archives are
  # written again by python3 (package/repack.py).
  dpkg-shlibdeps:dpkg-dev file:file python3:python3
  # The page: emscripten, and the programs it runs.
  em++:emscripten emcc:emscripten em-config:emscripten emar:emscripten emranlib:emscripten
  node:nodejs clang-14:clang-14 clang++-14:clang-14 wasm-ld-14:lld-14 llvm-ar-14:llvm-14
  llvm-nm-14:llvm-14 llvm-ranlib-14:llvm-14 wasm-opt:binaryen wasm-metadce:binaryen
  wasm-emscripten-finalize:binaryen
  # The arm64 programs.
  aarch64-linux-gnu-g++:g++-aarch64-linux-gnu aarch64-linux-gnu-gcc-ar-12:gcc-12-aarch64-linux-gnu
  aarch64-linux-gnu-gcc-ranlib-12:gcc-12-aarch64-linux-gnu
  aarch64-linux-gnu-ld:binutils-aarch64-linux-gnu aarch64-linux-gnu-strip:binutils-aarch64-linux-gnu
  # The Windows programs, and the manual pages as text for the zip, which unzip then lists.
  x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-gcc-ar-posix:gcc-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-gcc-ranlib-posix:gcc-mingw-w64-x86-64-posix
  x86_64-w64-mingw32-as:binutils-mingw-w64-x86-64 x86_64-w64-mingw32-ld:binutils-mingw-w64-x86-64
  x86_64-w64-mingw32-ar:binutils-mingw-w64-x86-64 x86_64-w64-mingw32-strip:binutils-mingw-w64-x86-64
  groff:groff-base troff:groff-base grotty:groff-base unzip:unzip
  # The DOS programs: clang -m16 linked by lld, with the 32-bit C++ headers.
  clang++:clang ld.lld:lld
  /usr/include/x86_64-linux-gnu/c++/12/32/bits/c++config.h:lib32stdc++-12-dev
  /usr/include/x86_64-linux-gnu/gnu/stubs-32.h:libc6-dev-i386
)
# The commit's time for every time stamp comes from git, unless SOURCE_DATE_EPOCH gives it.
[ -n "${SOURCE_DATE_EPOCH:-}" ] || requirements+=(git:git)
missing_tools=()
missing_packages=()
for requirement in "${requirements[@]}"; do
  what=${requirement%%:*}
  package=${requirement#*:}
  if [[ "$what" == /* ]]; then
    [ -e "$what" ] && continue
  else
    command -v "$what" >/dev/null && continue
  fi
  missing_tools+=("$what")
  [[ " ${missing_packages[*]} " == *" $package "* ]] || missing_packages+=("$package")
done
if [ ${#missing_tools[@]} -gt 0 ]; then
  echo "dist: not found: ${missing_tools[*]}" >&2
  echo "dist: install what is missing (as root, or with sudo), then run bash package/dist.sh again:" >&2
  echo "apt-get install -y ${missing_packages[*]}" >&2
  exit 1
fi
# The commit's time; a tree that is no git checkout takes the time it is given.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    fail "no SOURCE_DATE_EPOCH and no git commit to take it from"
fi
export SOURCE_DATE_EPOCH
[ "${1:-}" != --check ] || exit 0

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# No program keeps the path of this tree (in an assertion's file name, say).
export CXXFLAGS="${CXXFLAGS:-} -ffile-prefix-map=$PWD/=" LDFLAGS="${LDFLAGS:-}"

dist=dist
rm -rf "$dist"

# The page; its tests are the web preset's. EM_CACHE stays unset: Debian's emscripten works from
# a frozen cache of its own.
env -u EM_CACHE cmake --workflow --preset package-web --fresh
page=build/package-web/web/ztprog.html
[ -f "$page" ] || fail "the package-web preset made no $page"

# The DOS programs, for the zip's DOS\ folder; their tests are the dos preset's.
cmake --workflow --preset package-dos --fresh

# The packages; each of them requires the page (ZT_WEB_PAGE_REQUIRED in the package presets), and
# the zip the DOS programs (ZT_DOS_PROGRAMS_REQUIRED).
for preset in package package-arm64 package-windows; do
  cmake --workflow --preset "$preset" --fresh
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
[ -n "$version" ] || fail "no project version in build/package/CMakeCache.txt"
files=(
  "build/package/ztprog_${version}_amd64.deb"
  "build/package/ztprog-${version}-linux-x86_64.tar.gz"
  "build/package-arm64/ztprog_${version}_arm64.deb"
  "build/package-arm64/ztprog-${version}-linux-aarch64.tar.gz"
  "build/package-windows/ztprog-${version}-win64.zip"
  "$page"
)
for file in "${files[@]}"; do
  [ -f "$file" ] || fail "$file was not made"
done
# The archives again, their entries in name order, and the .tar.gz without the folders it
# shares with other programs; of the .deb, the modes in its members' headers, which CPack takes
# from the umask (package/repack.py).
for file in "${files[@]}"; do
  case "$file" in
  *.tar.gz | *.zip | *.deb) python3 package/repack.py "$file" "$SOURCE_DATE_EPOCH" ;;
  esac
done
zip_entries=$(unzip -Z1 "build/package-windows/ztprog-${version}-win64.zip")
for entry in ztprog.html DOS/ZTPROG.EXE DOS/ZTIMAGE.EXE DOS/README.TXT; do
  grep -qx "ztprog-${version}-win64/$entry" <<<"$zip_entries" || fail "the zip holds no $entry"
done

mkdir "$dist"
cp "${files[@]}" "$dist/"
# The names in the order of their bytes, whatever the builder's locale would sort them by.
(cd "$dist" && export LC_ALL=C && sha256sum -- * >SHA256SUMS && sha256sum --check --quiet SHA256SUMS)
chmod 644 "$dist"/*
echo "dist/ holds:"
ls -l "$dist"
