#!/usr/bin/env bash
# The batch file of README.md (its ```bat block) and of package/dos_readme.txt (the DOS folder's
# README.TXT, the block indented below "A batch file that makes the image"), taken from the
# documents as they stand: the two must be the same text, and that text, run in DOSBox beside
# ZTPROG.EXE and ZTIMAGE.EXE, must end as the documents say on each kind of list: ready to burn
# for a clean list and for one with a note alone, nothing to burn for a list with an error, one
# with a warning alone, and no list. SCREEN.EXE reads what the batch file wrote off the screen.
# Given the native build, the README.TXT's commands at its prompts run too (below).
#
#   bash batch_snippet_test.sh SOURCE_DIR DOS_PROGRAMS_DIR [NATIVE_BUILD_DIR]
set -euo pipefail
source_dir=$1
programs=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "batch file: $*" >&2
  exit 1
}

sed -n '/^```bat$/,/^```$/p' "$source_dir/README.md" | sed '1d;$d' >"$scratch/readme.bat"
awk '/A batch file that/ { seen = 1 }
     seen && /^    / { sub(/^    /, ""); print; body = 1; next }
     body && !/^    / { exit }' "$source_dir/package/dos_readme.txt" >"$scratch/dos_readme.bat"
[ -s "$scratch/readme.bat" ] || fail "README.md holds no \`\`\`bat block"
[ -s "$scratch/dos_readme.bat" ] || fail "package/dos_readme.txt holds no batch file"
diff -u "$scratch/readme.bat" "$scratch/dos_readme.bat" ||
  fail "README.md and package/dos_readme.txt give different batch files (above)"
# What the batch file says at its two ends: the ECHO before GOTO END, and the one after :FAILED.
ready=$(grep -B1 -x 'GOTO END' "$scratch/readme.bat" | sed -n 's/^ECHO //p')
failed=$(grep -A1 -x ':FAILED' "$scratch/readme.bat" | sed -n 's/^ECHO //p')
[ -n "$ready" ] && [ -n "$failed" ] || fail "the batch file has no ECHO before GOTO END or after :FAILED"
echo "the batch file, the same in both documents, ends with \"$ready\" or \"$failed\""

conf=$scratch/dosbox.conf
printf '[sdl]\noutput=surface\n[cpu]\ncore=dynamic\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[dos]\nkeyboardlayout=none\n' >"$conf"
# Each case: its name, the list (none for no list), and how the batch file must end.
names=(clean error warning note "no list")
lists=($'1 433125 145000\r\n2 216000 0\r\n' $'1 433125 145000\r\n\r\n2 216000 0\r\n'
  $'1 433125 145000\r\n1 216000 0\r\n' $'1 433125 145000\r\n2 216100 0\r\n' "")
endings=("$ready" "$failed" "$failed" "$ready" "$failed")
failures=0
for i in "${!names[@]}"; do
  drive=$scratch/case$i
  mkdir -p "$drive"
  cp "$programs/ZTPROG.EXE" "$programs/ZTIMAGE.EXE" "$drive/"
  [ -z "${lists[$i]}" ] || printf '%s' "${lists[$i]}" >"$drive/ZT310.PRG"
  sed 's/$/\r/' "$scratch/readme.bat" >"$drive/SNIPPET.BAT"
  HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf "$conf" \
    -c "mount c $drive" -c "mount e $programs" -c "C:" -c "CLS" -c "CALL SNIPPET.BAT" \
    -c "E:\\SCREEN.EXE C:\\SCREEN.TXT" -c "exit" </dev/null >/dev/null 2>&1 ||
    fail "${names[$i]}: DOSBox did not end by itself"
  [ -f "$drive/SCREEN.TXT" ] || fail "${names[$i]}: SCREEN.EXE wrote no SCREEN.TXT"
  # The screen's last line of text before the prompt at which SCREEN.EXE was started.
  last=$(tr -d '\r' <"$drive/SCREEN.TXT" | grep -v '^$' | grep -v 'SCREEN.EXE' | tail -n 1)
  if [ "$last" != "${endings[$i]}" ]; then
    echo "${names[$i]}: the batch file ends with \"$last\", not \"${endings[$i]}\"; the screen:"
    tr -d '\r' <"$drive/SCREEN.TXT" | grep -v '^$'
    failures=$((failures + 1))
  else
    echo "${names[$i]}: \"$last\""
  fi
  [ -n "${lists[$i]}" ] || [ "$last" != "$ready" ] || fail "no list, and yet ready"
done
echo "${#names[@]} lists, $failures failed"
[ "$failures" -eq 0 ]

# The commands of the DOS README.TXT, as it gives them at its prompts: the folder made and the
# floppy copied into it (A: holds the programs, the example list, ANSWER.TXT and an OLD.BIN),
# ZTPROG < ANSWER.TXT as its text says, then each ZTIMAGE command, its output to a file. The
# image and every output must be those of the native programs on the same files.
native=${3:-}
[ -n "$native" ] || exit 0
readme=$source_dir/package/dos_readme.txt
mapfile -t folder_commands < <(sed -n 's/^ *C:\\> //p' "$readme")
mapfile -t ztimage_commands < <(sed -n 's/^ *C:\\ZT> \(ZTIMAGE [^ ]*\( [A-Z0-9.]\+\)*\).*/\1/p' "$readme")
[ ${#folder_commands[@]} -eq 3 ] || fail "the DOS README.TXT gives ${#folder_commands[@]} commands at C:\\>, not 3"
[ ${#ztimage_commands[@]} -ge 5 ] || fail "the DOS README.TXT gives ${#ztimage_commands[@]} ZTIMAGE commands"
grep -qF 'ZTPROG < ANSWER.TXT' "$readme" || fail "the DOS README.TXT does not give ZTPROG < ANSWER.TXT"
floppy=$scratch/floppy
disk=$scratch/disk
mkdir -p "$floppy" "$disk"
cp "$programs/ZTPROG.EXE" "$programs/ZTIMAGE.EXE" "$floppy/"
cp "$source_dir/examples/ZT310.prg" "$floppy/ZT310.PRG"
printf '1\r\n' >"$floppy/ANSWER.TXT"
head -c 4096 /dev/zero | tr '\0' '\377' >"$floppy/OLD.BIN"
# In a batch file of their own on D: (DOSBox runs a dozen -c commands at most).
mkdir "$scratch/d"
{
  printf '%s\r\n' "${folder_commands[@]}" "ZTPROG < ANSWER.TXT > PROG.TXT"
  for i in "${!ztimage_commands[@]}"; do
    printf '%s > OUT%s.TXT\r\n' "${ztimage_commands[$i]}" "$i"
  done
} >"$scratch/d/README.BAT"
HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf "$conf" \
  -c "mount a $floppy" -c "mount c $disk" -c "mount d $scratch/d" -c "C:" -c "CALL D:\\README.BAT" \
  -c exit </dev/null >/dev/null 2>&1 || fail "the README.TXT's commands: DOSBox did not end by itself"
zt=$disk/ZT
[ -d "$zt" ] || fail "MD and COPY made no C:\\ZT"
for file in ZTPROG.EXE ZTIMAGE.EXE ZT310.PRG; do
  cmp -s "$floppy/$file" "$zt/$file" || fail "COPY A:\\*.* C:\\ZT copied no $file"
done
mkdir "$scratch/native"
cp "$floppy/ZT310.PRG" "$scratch/native/ZT310.prg"
cp "$floppy/OLD.BIN" "$scratch/native/"
(cd "$scratch/native" && printf '1\n' | "$native/ztprog" >/dev/null && cp ZT310.bin ZT310.BIN && cp ZT310.prg ZT310.PRG)
cmp -s "$scratch/native/ZT310.bin" "$zt/ZT310.BIN" || fail "ZTPROG < ANSWER.TXT made another image than ztprog"
for i in "${!ztimage_commands[@]}"; do
  read -ra words <<<"${ztimage_commands[$i]}"
  (cd "$scratch/native" && "$native/ztimage/ztimage" "${words[@]:1}" >"../native$i.txt" 2>/dev/null) || true
  cmp -s "$scratch/native$i.txt" "$zt/OUT$i.TXT" || {
    diff -u "$scratch/native$i.txt" "$zt/OUT$i.TXT" || true
    fail "${ztimage_commands[$i]} writes other than the native ztimage (above)"
  }
  echo "${ztimage_commands[$i]}: as the native ztimage"
done
echo "the DOS README.TXT's commands made C:\\ZT, copied the floppy, made the image and gave ztimage's answers"
