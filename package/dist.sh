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
# Needs, on Debian: cmake g++ make dpkg-dev emscripten g++-aarch64-linux-gnu
# g++-mingw-w64-x86-64-posix groff-base unzip clang lld lib32stdc++-12-dev libc6-dev-i386.
#
#   bash package/dist.sh
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "dist: $*" >&2
  exit 1
}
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
zip_entries=$(unzip -Z1 "build/package-windows/ztprog-${version}-win64.zip")
for entry in ztprog.html DOS/ZTPROG.EXE DOS/ZTIMAGE.EXE DOS/README.TXT; do
  grep -qx "ztprog-${version}-win64/$entry" <<<"$zip_entries" || fail "the zip holds no $entry"
done

mkdir "$dist"
cp "${files[@]}" "$dist/"
(cd "$dist" && sha256sum -- * >SHA256SUMS && sha256sum --check --quiet SHA256SUMS)
echo "dist/ holds:"
ls -l "$dist"
