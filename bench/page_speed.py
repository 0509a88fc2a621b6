#!/usr/bin/python3
"""The page's speed in each browser engine: one edit, from the key to the check drawn again
(median and slowest of 40 edits of one cell, at 256, 2,048 and 100,000 lines), and a list of
100,000 lines opened, from the file chosen to the table drawn (five opens). It drives the page
as its tests do (web/tests/page.py), one engine after the other, and prints the figures as a
table an engine, with the machine's load before and after. Nothing here passes or fails on a
time; it stops only if the page's bytes are not ztprog's.

  bash -c 'cmake --workflow --preset default && cmake --workflow --preset web'
  /usr/bin/python3 bench/page_speed.py [--engines chromium,firefox,webkit] [--edits 40]
                                       [--webkit-gl] [--smoke]

The page, the native ztprog and the examples are taken from the build tree (ZT_PAGE,
ZT_NATIVE_ZTPROG, ZT_NATIVE_ZTIMAGE and ZT_EXAMPLES name others).
"""

import argparse
import os
import statistics
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
for name, path in [("ZT_PAGE", "build/web/web/ztprog.html"),
                   ("ZT_NATIVE_ZTPROG", "build/default/ztprog"),
                   ("ZT_NATIVE_ZTIMAGE", "build/default/ztimage/ztimage"),
                   ("ZT_EXAMPLES", "examples")]:
    os.environ.setdefault(name, str(ROOT / path))
sys.path.insert(0, str(ROOT / "web" / "tests"))

import engines  # noqa: E402  (web/tests, put on the path above)
from page import Page, Scratch, list_of, run_ztprog  # noqa: E402

EDITED_ROWS = (256, 2048, 100_000)


def load():
    return " ".join(f"{figure:.2f}" for figure in os.getloadavg())


def one_edit(page, scratch, rows, edits):
    """`edits` edits of one cell of a list of `rows` lines (channels 1 to 256 over and over),
    each from the key to the check drawn again: their median and the slowest, in ms."""
    data = list_of([f"{(i - 1) % 256 + 1} {216000 + 125 * i} {125 * i}"
                    for i in range(1, rows + 1)])
    page.open_list(scratch.file(f"speed{rows}.prg", data))
    cell = page.cell(10, 1)
    for i in range(edits):  # line 11's first value is 217375: the last edit gives it back
        page.set_cell(cell, "217375" if (edits - 1 - i) % 2 == 0 else "217250")
    times = page.timings("edit")[-edits:]
    if len(times) != edits or page.list_bytes() != data:
        raise SystemExit(f"{page.engine_name}: the edits of {rows} lines did not come back "
                         "to the list opened")
    return statistics.median(times), max(times)


def opening(page, scratch, opens):
    """The list of 100,000 lines opened `opens` times: each open's time, in ms."""
    lines = [f"{i % 2048 + 1} {216000 + 125 * (i % 5000)} {125 * (i % 3000)}"
             for i in range(100_000)]
    data = list_of(lines)
    for attempt in range(opens):
        page.open_list(scratch.file(f"lines{attempt}.prg", data))
    if page.row_count() != 100_000 or page.download("download-image") != run_ztprog(data)[0]:
        raise SystemExit(f"{page.engine_name}: the 100,000 lines did not open as ztprog reads "
                         "them")
    return page.timings("open list")[-opens:], len(data)


def measure(engine, edits, opens, gl_compositing):
    scratch = Scratch()
    page = Page(engine, gl_compositing=gl_compositing)
    try:
        version = page.js("return navigator.userAgent")
        rows = [(n, *one_edit(page, scratch, n, edits)) for n in EDITED_ROWS]
        times, size = opening(page, scratch, opens)
    finally:
        page.quit()
        scratch.remove()
    drawn = (", its pages composited on GL" if gl_compositing else ", its pages drawn without "
             "compositing on GL, as its tests draw them") if engine == "webkit" else ""
    print(f"\n### {engine}\n\n{version}{drawn}\n")
    print(f"| lines | one edit, median of {edits} | slowest of {edits} |")
    print("|---|---|---|")
    for n, median, slowest in rows:
        print(f"| {n:,} | {median:.1f} ms | {slowest:.1f} ms |")
    print(f"\n100,000 lines ({size:,} bytes) opened {'once' if opens == 1 else f'{opens} times'}: "
          f"{', '.join(f'{t:.0f}' for t in times)} ms; slowest {max(times):.0f} ms.")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engines", default=",".join(engines.ENGINES))
    parser.add_argument("--edits", type=int, default=40)
    parser.add_argument("--opens", type=int, default=5)
    parser.add_argument("--webkit-gl", action="store_true",
                        help="WebKitGTK composites its pages on GL (in Xvfb, Mesa's software GL, "
                             "which now and then crashes under load), as it does on a screen")
    parser.add_argument("--smoke", action="store_true",
                        help="4 edits and 1 open in each engine, as CI runs it: the figures mean "
                             "nothing")
    args = parser.parse_args()
    if args.smoke:
        args.edits, args.opens = 4, 1
    os.environ.setdefault("ZT_TEST_OUTPUT", tempfile.gettempdir())
    print(f"Load average (1, 5, 15 minutes) at the start: {load()}, on {os.cpu_count()} cores.")
    for engine in args.engines.split(","):
        measure(engine, args.edits, args.opens, args.webkit_gl)
    print(f"\nLoad average at the end: {load()}.")


if __name__ == "__main__":
    main()
