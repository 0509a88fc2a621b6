#!/usr/bin/env bash
# The calls of one keystroke of the page, and the project's files whose code ran in it, counted
# by valgrind's callgrind: of three keys typed (zt_page_keystroke_count LIST 3), the second alone,
# the count from the moment it begins to the moment the third begins
# (--dump-before='*keystroke_for_count*'), so that neither opening the list nor the program's
# exit is in it. Gives the instructions, the calls (each calls= of the count summed), the files
# of the functions that ran and, counting code inlined into them, the files whose code ran.
#
#   bash bench/keystroke_calls.sh [BUILD_DIR] [LIST...]   (build/bench; example 256 2048 100000)
#
# The build is a Release build of the bench preset; with -g (CMAKE_CXX_FLAGS=-g) callgrind
# knows each function's file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
shift || true
lists=("$@")
[ ${#lists[@]} -eq 0 ] && lists=(example 256 2048 100000)
program=$(realpath "$build/bench/zt_page_keystroke_count")
source_dir=$(pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for list in "${lists[@]}"; do
  (cd "$scratch" && valgrind --tool=callgrind --callgrind-out-file="$scratch/count" \
    --dump-before='*keystroke_for_count*' "$program" "$list" 3 >/dev/null 2>&1)
  python3 - "$scratch/count.3" "$source_dir" "$list" <<'PY'
import re, sys
path, source, name = sys.argv[1], sys.argv[2], sys.argv[3]
names, calls, summary = {}, 0, 0
function_files, code_files = set(), set()
function_file = code_file = None

def resolve(text):
    m = re.match(r'\((\d+)\)(?: (.*))?', text)
    if not m:
        return text
    if m.group(2) is not None:
        names[m.group(1)] = m.group(2)
    return names.get(m.group(1))

def project_file(path):
    # A file of the tree, or one of a layer's headers reached through its include root.
    m = re.search(r'/include/zt_[^/]+/(.*)$', path or '')
    if m:
        return m.group(1)
    return path[len(source) + 1:] if path and path.startswith(source + '/') else None

for line in open(path):
    if line.startswith('fl='):
        function_file = code_file = resolve(line[3:].strip())
    elif line.startswith(('fi=', 'fe=')):
        code_file = resolve(line[3:].strip())
    elif line.startswith('fn='):
        code_file = function_file
    elif line.startswith(('cfi=', 'cfl=')):
        resolve(line[4:].strip())
    elif line.startswith('calls='):
        calls += int(line[6:].split()[0])
    elif line.startswith('summary:'):
        summary = int(line.split()[1])
    elif line[:1].isdigit() or line[:1] in '+-*':
        for file, into in ((function_file, function_files), (code_file, code_files)):
            if project_file(file):
                into.add(project_file(file))
lines = '40' if name == 'example' else name
print(f'{lines:>8} lines: {summary} instructions, {calls} calls, functions in '
      f'{len(function_files)} files, code of {len(code_files)} files')
print('          ' + ' '.join(sorted(function_files)))
PY
done
