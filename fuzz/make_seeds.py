#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/: lists/, the channel lists
that list_reader and conversion both read, and parse_answer/, the console input of the dialogue.

The seeds are committed; run this only to change them. Each seed is a whole input.
"""
import pathlib

here = pathlib.Path(__file__).resolve().parent
examples = here.parent / "examples"


def remark(length):
    words = " club repeater on the hill, output shifted, tone 88.5"
    return (words * (length // len(words) + 1))[:length]


lists = {
    "empty.prg": b"",
    "example_zt310.prg": (examples / "ZT310.prg").read_bytes(),
    "example_zt870.prg": (examples / "ZT870.prg").read_bytes(),
    "three_lines_lf.prg": b"1 433125 145000\n2 216000 0\n17 1216000 32000\n",
    "three_lines_crlf.prg": b"1 433125 145000\r\n2 216000 0\r\n17 1216000 32000\r\n",
    "cr_alone.prg": b"1 100 200\r2 300 400\r",
    "cr_inside_number.prg": b"1\r2 100 200\n3 1\r00 2\r\r00\n",
    "no_final_line_end.prg": b"1 100 200\n2 300 400",
    "blank_line_first.prg": b"\n1 100 200\n",
    "blank_line_between.prg": b"1 100 200\n \t\x0b\x0c\n2 300 400\n",
    "byte_order_mark.prg": b"\xef\xbb\xbf1 100 200\n2 300 400\n",
    "comment_line.prg": b"1 100 200\n; channels\n2 300 400\n",
    "ctrl_z_line_start.prg": b"1 100 200\n\x1a2 300 400\n",
    "ctrl_z_same_line.prg": b"1 100 200\x1a2 300 400\n",
    "ctrl_z_in_number.prg": b"1 100 2\x1a00\n",
    "leading_blanks.prg": b" \t\x0c1 100 200\n\t\t2 300 400\n",
    "long_remark_120.prg": b"5 100 200" + remark(111).encode() + b"\n6 300 400\n",
    "lines_93_94_95.prg": b"1 100 200" + b" " * 84 + b"\n2 100 200" + b" " * 85
    + b"\n3 100 200" + b" " * 86 + b"\n4 100 200\n",
    "long_line_4k.prg": b"5 216000 0 " + remark(4000).encode() + b" 6 7 8\n9 216125 125\n",
    "signs.prg": b"1-2-3\n1+2+3\n-+5 10 20\n4 -0 +0\n",
    "sign_plus_minus.prg": b"1 2 3\n+-5 10 20\n",
    "sign_two_minus.prg": b"1 2 3\n--5 10 20\n",
    "sign_then_blank.prg": b"1 2 3\n- 5 10 20\n",
    "sign_at_line_end.prg": b"1 2 3\n1 2 -\n",
    "commas.prg": b"1 2 3\n1,2,3\n",
    "decimal_point.prg": b"1 2 3\n1.5 2 3\n",
    "hexadecimal.prg": b"1 2 3\n0x10 2 3\n",
    "two_numbers.prg": b"1 2 3\n1 2\n4 5 6\n",
    "wrapping_numbers.prg": b"65537 10 20\n32768 10 20\n70000 10 20\n"
    b"1 4294967296 2147483648\n1 99999999999 -1\n",
    "huge_digit_runs.prg": b"1 " + b"9" * 3000 + b" " + b"1" * 3000 + b"\n2 "
    + b"0" * 2000 + b"42 3\n",
    "nul_and_high_bytes.prg": b"1 2 3 \xff\xfe\x80\x00\n4 5 6\n\x00 7 8 9\n",
}

# Inputs at the edges of the buffers. The harnesses read each input with the default buffer and
# with one of 1 + (first byte % 64) bytes: 50 for a list that begins with "1", 53 with "4".
edges = {
    "long_last_line_no_lf.prg": b"1 2 3\n4 5 " + b" " * 70000 + b"6",
    "long_last_line_digits.prg": b"4 5 " + b"0" * 70000 + b"6",
    "long_last_line_ctrl_z.prg": b"4 5 " + b" " * 70000 + b"6\x1a7 8 9\n",
    "long_remark_ctrl_z.prg": b"1 2 3 " + b"x" * 70000 + b"\x1a\n4 5 6\n",
    "long_remark_cr.prg": b"1 2 3 " + b"x" * 100 + b"\rx" + b"x" * 70000 + b"\r\n4 5 6\n",
    "line_of_buffer_size.prg": b"1 2 " + b"0" * 45 + b"3",
    "line_of_buffer_size_lf.prg": b"1 2 " + b"0" * 44 + b"3\n4 5 6\n",
    "line_one_past_buffer.prg": b"1 2 " + b"0" * 46 + b"3\n4 5 6",
    "line_twice_buffer.prg": b"1 2 " + b"0" * 95 + b"3 \n4 5 6\r",
    "cr_run_to_buffer_edge.prg": b"1 2 3\n" + b"\r" * 44 + b"4 5 6\n",
    "number_cut_by_edge.prg": b"1 2 3\n4 5 " + b"9" * 80 + b"\n",
    "ctrl_z_at_buffer_edge.prg": b"1 2 " + b"0" * 45 + b"3\x1a4 5 6\n",
    "rest_after_ctrl_z.prg": b"1 2 3\nabc\x1aafter\n",
}

channels = {
    "slot_edges.prg": b"1 216000 0\n256 216125 125\n257 216250 250\n2048 32983875 32767875\n",
    "no_slot.prg": b"3 216000 0\n0 216125 125\n-5 216125 125\n2049 216125 125\n"
    b"-32768 1 1\n32767 2 2\n",
    "same_channel_twice.prg": b"7 216000 0\n7 216125 125\n5 433125 145000\n2 216000 0\n",
    "gap_past_256.prg": b"300 216000 0\n2048 216125 125\n1 216000 0\n",
    "channel_wraps_to_a_slot.prg": b"65537 216000 0\n67584 216125 125\n131072 1 2\n",
    "extreme_values.prg": b"1 -2147483648 2147483647\n2 2147483647 -2147483648\n"
    b"3 32983875 32767875\n4 32984000 32768000\n5 0 -125\n6 -8125 -8125\n",
    "truncation.prg": b"1 216999 999\n2 216875 875\n3 215876 -124\n4 215751 -249\n",
    "every_blank_slot_filled.prg": b"".join(b"%d 216000 %d\n" % (c, 125 * c) for c in range(1, 257)),
    "descending_past_256.prg": b"".join(b"%d 433125 145000\n" % c for c in range(2048, 1900, -37)),
    "entries_then_junk.prg": b"4 216000 0\n9 216125 125\n\xff\xfe\x00junk 1 2 3\n5 1 1\n",
    "many_channels_crlf.prg": b"".join(
        b"%d %d %d   ch %d\r\n" % (c, 216000 + 125 * c * 7, 125 * c * 3, c) for c in range(1, 60)
    ),
}

answers = {
    "one.txt": b"1\n",
    "two_crlf.txt": b"2\r\n",
    "one_no_line_end.txt": b"1",
    "leading_blanks.txt": b"  1\n",
    "leading_tab.txt": b"\t2\n",
    "plus_sign.txt": b"+1\n",
    "leading_zero.txt": b"01\n",
    "words_after.txt": b"1abc\n",
    "two_numbers.txt": b"2 5\n",
    "wrong_then_right.txt": b"0\n3\n-1\n-2\n\nabc\n- 1\n2\n",
    "wraps_to_one.txt": b"65537\n",
    "negative_wraps_to_one.txt": b"-65535\n",
    "wraps_to_two.txt": b"65538\n",
    "wraps_negative.txt": b"32768\n1\n",
    "twenty_nines.txt": b"99999999999999999999\n6553600001\n",
    "empty.txt": b"",
    "cr_alone.txt": b"\r",
    "ctrl_z_first.txt": b"\x1a1\n",
    "ctrl_z_after_wrong.txt": b"3\n\x1a",
    "one_then_ctrl_z.txt": b"1\x1a",
    "minus_blank_one.txt": b"- 1\n",
    "plus_minus.txt": b"+-1\n--1\n",
    "vertical_tab.txt": b"\x0b1\n",
    "minus_zero.txt": b"-0\n",
    "cr_inside.txt": b"\r1\r\n",
    "long_line.txt": b"7" * 5000 + b"\n2\n",
    "high_bytes.txt": b"\xff1\n\x00\n1\n",
    "blank_lines_crlf.txt": b"3\r\n\r\n\r\n1\r\n",
    "only_wrong.txt": b"3\n4\n5",
}


def write(harness, seeds):
    folder = here / "corpus" / harness
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


# What a list saved in a form ztprog cannot read begins with, and what fuzzing found there.
encodings = {
    "byte_order_mark_one_entry.prg": b"\xef\xbb\xbf1 433125 145000\n",
    "byte_order_mark_and_nul.prg": b"\xef\xbb\xbf1 433125 \x00 1450 433125 145000\n",
    "mark_later_and_nul_behind_byte_26.prg": b"x\xef\xbb\xbf\x1a\x00\n",
    "utf16_with_mark.prg": "1 2\n".encode("utf-16"),
    "utf16_without_mark.prg": "1 \n".encode("utf-16-le"),
}

# The list reader's and the conversion's harnesses both read lists: one corpus serves them.
write("lists", {**lists, **edges, **channels, **encodings})
write("parse_answer", answers)
