#!/usr/bin/env python3
"""Holds `ztimage sum` to figures worked out here, by Python's own zlib.crc32 and sum(), on
images of every kind and length: each file given by name and on standard input.

    python3 sum_check.py ZTIMAGE
"""
import random
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path


def expected(data):
    return (f"length: {len(data)} byte{'' if len(data) == 1 else 's'}\n"
            f"sum: {sum(data) % 65536:04X}\ncrc32: {zlib.crc32(data):08X}\n")


def images():
    rng = random.Random(25)
    blank = b"\xff" * 4096
    yield "blank", blank
    yield "one byte", b"\x00"
    yield "read-back with a stray byte", blank + b"\xff" * 9000 + b"\x5a" + b"\xff" * 19671
    yield "ones", b"\x01" * 300  # a sum that carries into no upper digit
    for n in (16, 4095, 4096, 4097, 32768):
        yield f"random {n}", bytes(rng.randrange(256) for _ in range(n))


def main():
    ztimage = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for name, data in images():
            path = Path(scratch) / "IMAGE.bin"
            path.write_bytes(data)
            for args, stdin in (([str(path)], None), (["-"], data)):
                run = subprocess.run([ztimage, "sum", *args], input=stdin,
                                     capture_output=True, check=False)
                if run.stdout.decode() != expected(data) or run.returncode != 0:
                    print(f"{name} ({args[0]}): status {run.returncode}, gave\n"
                          f"{run.stdout.decode()}expected\n{expected(data)}")
                    failures += 1
    print(f"{failures} of the sums differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
