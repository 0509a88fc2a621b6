#!/usr/bin/env bash
# The batch file of README.md (its ```bat block) and of package/dos_readme.txt (the DOS folder's
# README.TXT, the block indented below "A batch file that"), taken from the documents as they
# stand: the two must be the same text, and that text, run in DOSBox from a floppy that holds
# ZTPROG.EXE, ZTIMAGE.EXE and the list, must call the image ready only when both programs ran
# and passed, and then the image must be the one this run made. A program that DOS does not
# load leaves ERRORLEVEL as it was, so the cases give too little memory for one program or the
# other (LOADFIX), leave a program out, and leave an old ZT310.BIN on the floppy; and every
# kind of list: ready for a clean list and one with a note alone, nothing to burn for one with
# an error, one with a warning alone, and no list. SCREEN.EXE reads the batch file's words off
# the screen.
#
# The memory the documents give for each program is held to what its EXE header asks of DOS,
# and in DOSBox each program runs with that much free and is refused with 4 KB less.
#
# Given the native build, the README.TXT's commands at its prompts run too (below), and each
# image called ready is the native ztprog's of the same list.
#
#   bash batch_snippet_test.sh SOURCE_DIR DOS_PROGRAMS_DIR [NATIVE_BUILD_DIR]
set -euo pipefail
source_dir=$1
programs=$2
native=${3:-}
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

# The memory DOS must give a program before it starts it, in bytes: the PSP (256 bytes), the
# load image (the file past its header, in whole paragraphs) and the least extra paragraphs that
# the header asks for. The MZ header's words: bytes in the last page (0: a whole page), pages of
# 512 bytes, relocations, header paragraphs, least extra paragraphs.
memory_needed() {
  local words
  read -ra words < <(od -An -tu2 -j2 -N10 "$1")
  [ "$(head -c2 "$1")" = MZ ] && [ ${#words[@]} -eq 5 ] || fail "$1 has no MZ header"
  local last=${words[0]} pages=${words[1]} header=${words[3]} extra=${words[4]}
  local image=$((pages * 512 - (last == 0 ? 0 : 512 - last) - header * 16))
  echo $((256 + (image + 15) / 16 * 16 + extra * 16))
}
declare -A kb
for program in ZTPROG ZTIMAGE; do
  bytes=$(memory_needed "$programs/$program.EXE")
  kb[$program]=$(((bytes + 1023) / 1024))
  echo "$program.EXE asks DOS for $bytes bytes: ${kb[$program]} KB"
done
# Both documents say it in the same words: "N KB of free conventional memory for ZTPROG and M KB
# for ZTIMAGE" (with .EXE or `quotes` as each document writes names, across its line breaks).
for doc in README.md package/dos_readme.txt; do
  said=$(tr '\n' ' ' <"$source_dir/$doc" | tr -d '`' | tr -s ' ' |
    sed -n 's/.*\b\([0-9]\+\) KB of free conventional memory for ZTPROG\(\.EXE\)\? and \([0-9]\+\) KB for ZTIMAGE.*/\1 \3/p')
  [ "$said" = "${kb[ZTPROG]} ${kb[ZTIMAGE]}" ] ||
    fail "$doc gives \"${said:-no figures}\" KB for ZTPROG and ZTIMAGE, their headers ${kb[ZTPROG]} and ${kb[ZTIMAGE]}"
done
[ $((kb[ZTIMAGE] - 4)) -ge "${kb[ZTPROG]}" ] ||
  fail "ZTIMAGE needs no more than 4 KB beyond ZTPROG: the cases of too little memory for ZTIMAGE alone cannot be made"

conf=$scratch/dosbox.conf
printf '[sdl]\noutput=surface\n[cpu]\ncore=dynamic\ncycles=max\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[dos]\nkeyboardlayout=none\n' >"$conf"
sed 's/$/\r/' "$scratch/readme.bat" >"$scratch/SNIPPET.BAT"
printf '1\r\n' >"$scratch/ANSWER.TXT"
head -c 4096 /dev/zero >"$scratch/OLD.BIN" # no image ztprog makes: a record's bytes are F0 to FF

# dos_run DIR LOADFIX LIST OLD LEFT_OUT COMMAND: DOSBox with a floppy in A: that holds the programs
# (but LEFT_OUT), SNIPPET.BAT, the list (none when empty) and as ZT310.BIN nothing,
# OLD.BIN (old), OLD.BIN read-only (read-only), or the disk filled to 1 KB free (full); LOADFIX
# KB taken (none when empty); then COMMAND at A:\>. DIR/c is C:, which holds ANSWER.TXT, and
# where MEM.TXT tells the free memory as MEM shows it, and SCREEN.TXT the screen after COMMAND.
dos_run() {
  local dir=$1 loadfix=$2 list=$3 old=$4 left_out=$5 command=$6
  mkdir -p "$dir/c"
  cp "$scratch/ANSWER.TXT" "$dir/c/"
  local floppy=$dir/A.IMG
  mformat -C -f 1440 -i "$floppy" ::
  for file in ZTPROG.EXE ZTIMAGE.EXE; do
    [ "$file" = "$left_out" ] || mcopy -i "$floppy" "$programs/$file" ::
  done
  mcopy -i "$floppy" "$scratch/SNIPPET.BAT" ::
  if [ -n "$list" ]; then
    printf '%s' "$list" >"$dir/ZT310.PRG"
    mcopy -i "$floppy" "$dir/ZT310.PRG" ::
  fi
  case $old in
  old | read-only) mcopy -i "$floppy" "$scratch/OLD.BIN" ::ZT310.BIN ;;&
  read-only) mattrib -i "$floppy" +r ::ZT310.BIN ;;
  full)
    local free
    free=$(mdir -i "$floppy" :: | sed -n 's/^ *\([0-9 ]*\) bytes free.*/\1/p' | tr -d ' ')
    head -c $((free - 1024)) /dev/zero >"$dir/FILL.BIN"
    mcopy -i "$floppy" "$dir/FILL.BIN" ::
    ;;
  esac
  local commands=(-c "imgmount a $floppy -t floppy" -c "mount c $dir/c" -c "mount e $programs" -c "A:")
  [ -z "$loadfix" ] || commands+=(-c "LOADFIX -$loadfix")
  commands+=(-c 'MEM > C:\MEM.TXT' -c CLS -c "$command" -c 'E:\SCREEN.EXE C:\SCREEN.TXT' -c exit)
  HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 120 \
    dosbox -conf "$conf" "${commands[@]}" </dev/null >/dev/null 2>&1 || fail "$dir: DOSBox did not end by itself"
  [ -f "$dir/c/SCREEN.TXT" ] || fail "$dir: SCREEN.EXE wrote no SCREEN.TXT"
}
# The free memory, in KB, as MEM showed it in the run of dos_run DIR.
free_kb() {
  sed -n 's/^ *\([0-9]\+\) Kb free conventional memory.*/\1/p' "$1/c/MEM.TXT"
}
# The screen of the run of dos_run DIR below its first line, without empty lines and the prompt
# at which SCREEN.EXE was started.
screen_of() {
  tr -d '\r' <"$1/c/SCREEN.TXT" | sed '/^$/d' | sed -e '1d' -e '/SCREEN\.EXE/d'
}
# The file ZT310.BIN on the floppy of the run of dos_run DIR, in DIR/ZT310.BIN (none when absent).
image_after() {
  rm -f "$1/ZT310.BIN"
  mcopy -n -i "$1/A.IMG" ::ZT310.BIN "$1/ZT310.BIN" 2>/dev/null || true
}

# The LOADFIX that leaves KB as MEM shows it, found from the free memory of a run without it and
# held to MEM in a run with it.
dos_run "$scratch/all" "" "" none "" REM
all_kb=$(free_kb "$scratch/all")
[ -n "$all_kb" ] || fail "MEM gave no free conventional memory"
declare -A loadfix
loadfix_for() {
  local want=$1 taken=$((all_kb - $1)) seen
  for _ in 1 2 3 4; do
    rm -rf "$scratch/mem"
    dos_run "$scratch/mem" "$taken" "" none "" REM
    seen=$(free_kb "$scratch/mem")
    if [ "$seen" = "$want" ]; then
      loadfix[$want]=$taken
      echo "LOADFIX -$taken leaves $want KB free, as MEM shows it ($all_kb KB without it)"
      return
    fi
    taken=$((taken + seen - want))
  done
  fail "no LOADFIX leaves $want KB free as MEM shows it"
}
for program in ZTPROG ZTIMAGE; do
  loadfix_for "${kb[$program]}"
  loadfix_for $((kb[$program] - 4))
done

# Each program alone with the memory its documents give, then with 4 KB less: it runs (its
# output in OUT.TXT), or DOS refuses it (no OUT.TXT but the empty one that the redirection made).
alone=("ZTPROG < C:\ANSWER.TXT > C:\OUT.TXT" "ZTIMAGE check ZT310.PRG > C:\OUT.TXT")
runs=("Channels Programmed: 2" "2 entries, 0 errors, 0 warnings")
clean=$'1 433125 145000\r\n2 216000 0\r\n'
i=0
for program in ZTPROG ZTIMAGE; do
  for less in 0 4; do
    dir=$scratch/alone$program$less
    dos_run "$dir" "${loadfix[$((kb[$program] - less))]}" "$clean" none "" "${alone[$i]}"
    out=$(tr -d '\r' <"$dir/c/OUT.TXT" 2>/dev/null || true)
    if [ "$less" -eq 0 ]; then
      grep -qxF "${runs[$i]}" <<<"$out" || fail "$program with $(free_kb "$dir") KB free did not run: \"$out\""
      echo "$program with $(free_kb "$dir") KB free runs: \"${runs[$i]}\""
    else
      [ -z "$out" ] || fail "$program with $(free_kb "$dir") KB free ran: \"$out\""
      echo "$program with $(free_kb "$dir") KB free is refused by DOS"
    fi
  done
  i=$((i + 1))
done

# Each case: its name, the free memory (the KB MEM shows; empty: all there is), what stands as
# ZT310.BIN before, the program left off the floppy, the list (kind), how the batch file must
# end, and the ZT310.BIN after it: new (the image of this list), none, old (untouched), or any.
cases=(
  "clean list||none||clean|$ready|new"
  "a list with an error||none||error|$failed|none"
  "a list with a warning alone||none||warning|$failed|none"
  "a list with a note alone||none||note|$ready|new"
  "no list||none||none|$failed|none"
  "a clean list and an old image||old||clean|$ready|new"
  "too little memory for ZTPROG|$((kb[ZTPROG] - 4))|none||clean|$failed|none"
  "too little memory for ZTPROG, an old image|$((kb[ZTPROG] - 4))|old||clean|$failed|none"
  "too little memory for ZTIMAGE|$((kb[ZTIMAGE] - 4))|none||clean|$failed|none"
  "too little memory for ZTIMAGE, an old image|$((kb[ZTIMAGE] - 4))|old||clean|$failed|none"
  "just the memory ZTIMAGE needs|${kb[ZTIMAGE]}|old||clean|$ready|new"
  "no ZTPROG.EXE, an old image||old|ZTPROG.EXE|clean|$failed|none"
  "no ZTPROG.EXE, a read-only old image||read-only|ZTPROG.EXE|clean|$failed|old"
  "no ZTIMAGE.EXE, an old image||old|ZTIMAGE.EXE|clean|$failed|none"
  "a full disk||full||clean|$failed|any"
)
declare -A lists=(
  [clean]=$clean
  [error]=$'1 433125 145000\r\n\r\n2 216000 0\r\n'
  [warning]=$'1 433125 145000\r\n1 216000 0\r\n'
  [note]=$'1 433125 145000\r\n2 216100 0\r\n'
  [none]=""
)
failures=0
for i in "${!cases[@]}"; do
  IFS='|' read -r name free old left_out kind ending after <<<"${cases[$i]}"
  dir=$scratch/case$i
  dos_run "$dir" "${free:+${loadfix[$free]}}" "${lists[$kind]}" "$old" "$left_out" "CALL SNIPPET.BAT"
  [ -z "$free" ] || [ "$(free_kb "$dir")" = "$free" ] || fail "$name: $(free_kb "$dir") KB free, not $free"
  last=$(screen_of "$dir" | tail -n 1)
  image_after "$dir"
  problem=""
  if [ "$last" != "$ending" ]; then
    problem="the batch file ends with \"$last\", not \"$ending\""
  fi
  case $after in
  new)
    if [ ! -f "$dir/ZT310.BIN" ] || cmp -s "$dir/ZT310.BIN" "$scratch/OLD.BIN"; then
      problem+=" no new ZT310.BIN"
    elif [ -n "$native" ]; then
      mkdir "$dir/native"
      printf '%s' "${lists[$kind]}" >"$dir/native/ZT310.prg"
      (cd "$dir/native" && printf '1\n' | "$native/ztprog" >/dev/null)
      cmp -s "$dir/native/ZT310.bin" "$dir/ZT310.BIN" || problem+=" ZT310.BIN is not ztprog's image of the list"
    fi
    ;;
  none) [ ! -e "$dir/ZT310.BIN" ] || problem+=" a ZT310.BIN is left" ;;
  old) cmp -s "$dir/ZT310.BIN" "$scratch/OLD.BIN" || problem+=" the old ZT310.BIN is not as it was" ;;
  esac
  echo "$name ($(free_kb "$dir") KB free):"
  screen_of "$dir" | sed 's/^/    /'
  if [ -n "$problem" ]; then
    echo "  FAILED:$problem"
    failures=$((failures + 1))
  fi
  [ "$ending" != "$ready" ] || [ "$kind" != none ] || fail "no list, and yet ready"
done
echo "${#cases[@]} cases, $failures failed"
[ "$failures" -eq 0 ]

# The commands of the DOS README.TXT, as it gives them at its prompts: the folder made and the
# floppy copied into it (A: holds the programs, the example list, ANSWER.TXT and an OLD.BIN),
# ZTPROG < ANSWER.TXT as its text says, then each ZTIMAGE command, its output to a file. The
# image and every output must be those of the native programs on the same files.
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
HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 120 dosbox -conf "$conf" \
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
