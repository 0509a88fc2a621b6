#!/usr/bin/env python3
"""Works out every golden file of every ztprog case from the list and the answer alone, and
compares it with the file kept for it; then the standard output of the ztimage cases (in
GOLDEN_DIR/ztimage) that show, list or compare images, from the images' bytes alone.

    check_golden.py GOLDEN_DIR EXAMPLES_DIR

Nothing here comes from the program: the record is cut from the step count with shifts and
masks (the encoder divides), the image is a bytearray of 0xFF, and the messages are written out
as they read. Input that this script does not model (a number that wraps, a negative step count
or one of 2^18 or more, a list ended by a line with too few numbers or a bare sign) is refused,
so that a case never passes on a guess. Exit status 0 when every file agrees, 1 otherwise.
"""

import pathlib
import sys

PROMPT = "Select 1 for ZT310 or 2 for ZT870 - "
MODELS = {1: "ZT310", 2: "ZT870"}
BLANKS = " \t\v\f"
WHITE = BLANKS + "\r\n"
# Bits 0-3, 4-5, 6-9, 10-13 and 14-17 of the step count, one field per digit byte.
FIELDS = [(0, 4), (4, 2), (6, 4), (10, 4), (14, 4)]


class Unmodelled(Exception):
    pass


def block(value):
    if value < 0:
        raise Unmodelled(f"a negative value {value}")
    steps = value // 125
    if steps >= 1 << 18:
        raise Unmodelled(f"a step count of {steps}")
    digits = bytes(0xF0 | (steps >> shift) & ((1 << width) - 1) for shift, width in FIELDS)
    return digits + bytes([0xFC, 0xF3, 0xF0])


def record(first, second):
    return block(second) + block(first - 216000)


def numbers_of(line):
    """The three numbers of an entry line, or None for a blank line or a heading."""
    words = line.lstrip(BLANKS)
    if words == "":
        return None
    if not words[0].isdigit() and words[0] not in "+-":
        return None
    numbers = []
    rest = line
    for _ in range(3):
        rest = rest.lstrip(BLANKS)
        sign = -1 if rest.startswith("-") else 1
        rest = rest[1:] if rest.startswith("-") else rest
        rest = rest[1:] if rest.startswith("+") else rest
        digits = ""
        while rest and rest[0].isdigit():
            digits, rest = digits + rest[0], rest[1:]
        if not digits:
            raise Unmodelled(f"a line of fewer than three numbers, or a bare sign: {line!r}")
        numbers.append(sign * int(digits))
    if not -32768 <= numbers[0] <= 32767 or not all(-2**31 <= n < 2**31 for n in numbers[1:]):
        raise Unmodelled(f"a number that wraps: {line!r}")
    return numbers


def run(answer, list_bytes):
    """The standard output, standard error, status and image of one run."""
    prompts = 0
    model = None
    for line in answer.split(b"\x1a")[0].replace(b"\r", b"").split(b"\n"):
        prompts += 1
        text = line.decode("latin-1").lstrip(" \t")
        if text[:1] in ("1", "2") and not text[1:2].isdigit():
            model = MODELS[int(text[0])]
            break
        raise Unmodelled(f"an answer other than 1 or 2: {line!r}")
    text = list_bytes.split(b"\x1a")[0].decode("latin-1")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()  # the LF of the last line
    out = PROMPT * prompts
    err = ""
    image = bytearray(b"\xff" * 4096)
    count = 0
    early = False
    for number, line in enumerate(lines, start=1):
        numbers = numbers_of(line.replace("\r", ""))
        if numbers is None:
            after = "\n".join(lines[number - 1:])
            early = any(c not in WHITE for c in after)
            if early:
                err += (f"{model}.prg:{number}: the list ends here: this line and the rest of "
                        "the file are not read\n")
            break
        channel, first, second = numbers
        rec = record(first, second)
        out += "".join(f"{b:02X} " for b in rec) + "\n"
        count += 1
        if not 1 <= channel <= 2048:
            err += f"{model}.bin: channel {channel} has no slot; its record was not stored\n"
            continue
        end = channel * 16
        if len(image) < end:
            image.extend(b"\xff" * (end - len(image)))
        image[end - 16:end] = rec
    # Text behind the first byte 26 (anything but white space and more bytes 26) is told by
    # the byte 26's line, unless the list ended early before it.
    before, ctrl_z, behind = list_bytes.partition(b"\x1a")
    if not early and ctrl_z and any(chr(c) not in WHITE + "\x1a" for c in behind):
        line = before.count(b"\n") + 1
        err += (f"{model}.prg:{line}: the list ends here at a byte 26 "
                "(Ctrl+Z): the rest of the file is not read\n")
    out += f"\n{model}: Processing Succesfully Completed !\nChannels Programmed: {count}\n"
    return out.encode(), err.encode(), b"0\n", bytes(image)


def decode_block(data):
    """The step count a well-formed block holds, or None."""
    if len(data) != 8 or data[5:] != bytes([0xFC, 0xF3, 0xF0]) or data[1] > 0xF3:
        return None
    if any(b >> 4 != 0xF for b in data[:5]):
        return None
    return sum((b & 0x0F) << shift for b, (shift, _) in zip(data[:5], FIELDS))


def slot_of(image, index):
    """("placed", first, second), ("blank",), ("malformed", hex), or ("absent",)."""
    data = image[16 * index:16 * index + 16]
    if not data:
        return ("absent",)
    if data == b"\xff" * 16:
        return ("blank",)
    second, first = decode_block(data[:8]), decode_block(data[8:])
    if second is None or first is None:
        return ("malformed", " ".join(f"{b:02X}" for b in data))
    return ("placed", 216000 + 125 * first, 125 * second)


def slot_words(slot):
    if slot[0] == "placed":
        return f"{slot[1]} {slot[2]}"
    if slot[0] == "malformed":
        return f"malformed ({slot[1]})"
    return slot[0]


def slots(image):
    return [slot_of(image, i) for i in range((len(image) + 15) // 16)]


def plural(count, word):
    return f"{count} {word}" + ("" if count == 1 else "s")


def shown(image):
    rows = "channel  first value  second value\n"
    kinds = {"placed": 0, "blank": 0, "malformed": 0}
    for channel, slot in enumerate(slots(image), start=1):
        kinds[slot[0]] += 1
        if slot[0] == "placed":
            rows += f"{channel:>7}  {slot[1]:>11}  {slot[2]:>12}\n"
        elif slot[0] == "malformed":
            rows += f"{channel:>7}  malformed{'':>18}{slot[1]}\n"
    return rows + (f"{plural(kinds['placed'], 'channel')} placed, "
                   f"{plural(kinds['blank'], 'blank slot')}, "
                   f"{plural(kinds['malformed'], 'malformed slot')}, {len(image)} bytes\n")


def listed(image):
    return "".join(f"{channel} {slot[1]} {slot[2]}\n"
                   for channel, slot in enumerate(slots(image), start=1) if slot[0] == "placed")


def run_line(run):
    """Two or more slots in a row past the end of OLD, blank in NEW, are one line."""
    if not run:
        return ""
    if len(run) == 1:
        return f"channel {run[0]}: absent -> blank\n"
    return f"channels {run[0]}-{run[-1]}: absent -> blank\n"


def compared(before, after, after_name):
    tail = len(after) - len(before)
    blank_tail = before and tail > 0 and after[len(before):] == b"\xff" * tail
    if blank_tail:
        after = after[:len(before)]
    lines = ""
    run = []  # the channels of a run of "absent -> blank" not yet written
    for i in range(max(len(slots(before)), len(slots(after)))):
        if before[16 * i:16 * i + 16] != after[16 * i:16 * i + 16] or 16 * i >= len(after):
            was, now = slot_words(slot_of(before, i)), slot_words(slot_of(after, i))
            if (was, now) == ("absent", "blank"):
                run.append(i + 1)
                continue
            lines += run_line(run)
            run = []
            lines += f"channel {i + 1}: {was} -> {now}\n"
    lines += run_line(run)
    if blank_tail:
        lines += f"{after_name}: {plural(tail, 'byte')} past the image's end, all blank (0xFF)\n"
    elif tail != 0:
        lines += f"length: {plural(len(before), 'byte')} -> {plural(len(after), 'byte')}\n"
    return lines


def ztimage_output(case):
    """ztimage's standard output for the case, or None for a command this does not model."""
    args = (case / "args").read_text().split("\n")[:-1]
    if args[0] not in ("show", "list", "diff") or any(a.startswith("-") for a in args):
        return None
    images = [(case / name).read_bytes() for name in args[1:]]
    if args[0] == "show":
        return shown(images[0])
    if args[0] == "list":
        return listed(images[0])
    if args[0] == "diff":
        return compared(images[0], images[1], args[2])
    return None


def check_ztimage_cases(golden):
    failures = 0
    checked = 0
    for case in sorted(p for p in (golden / "ztimage").iterdir() if p.is_dir()):
        expected = ztimage_output(case)
        if expected is None:
            continue
        checked += 1
        if (case / "stdout").read_bytes() != expected.encode():
            print(f"ztimage/{case.name}/stdout: the file differs from the computation")
            failures += 1
    print(f"{checked} ztimage cases computed, {failures} differ")
    return failures


def main():
    golden = pathlib.Path(sys.argv[1])
    examples = pathlib.Path(sys.argv[2])
    failures = 0
    cases = sorted(p.stem for p in golden.glob("*.in"))
    for case in cases:
        listed = golden / f"{case}.prg"
        if not listed.exists():
            answer = (golden / f"{case}.in").read_bytes()
            model = "ZT870" if answer.lstrip().startswith(b"2") else "ZT310"
            listed = examples / f"{model}.prg"
        try:
            made = run((golden / f"{case}.in").read_bytes(), listed.read_bytes())
        except Unmodelled as why:
            print(f"{case}: not modelled: {why}")
            failures += 1
            continue
        for suffix, bytes_made in zip(("out", "err", "status", "bin"), made):
            kept = (golden / f"{case}.{suffix}").read_bytes()
            if kept != bytes_made:
                print(f"{case}.{suffix}: the file differs from the computation")
                failures += 1
    print(f"{len(cases)} cases, {4 * len(cases)} files, {failures} differ")
    failures += check_ztimage_cases(golden)
    return 1 if failures or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
