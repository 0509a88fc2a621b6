/*
 * Runs check_list on lists held in memory and compares its report with text, fields and counts
 * written out by hand. It is driven two ways, writing through a BufferedWriter into a StringSink
 * or passing each Finding to a callback, and one table of lists goes through both, so the two must
 * agree. Many tests repeat a list over several buffer sizes, because the result must not depend on
 * where a block ends. Two tests also run convert_in_memory on the same list and hold check to what
 * the conversion says of it. The others cover the bounds on looking past the end, read errors and
 * input that never ends.
 */
#include "inspect/check.hpp"

#include "convert/conversion.hpp"
#include "inspect/text.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zt {
namespace {

// One list and the whole report expected for it. Notes appear among the diagnostics but not in the
// counts: a list whose sole finding is a note still gives "0 errors, 0 warnings".
struct CheckCase {
    std::string name;
    // The raw bytes. Where a hex digit must follow a byte 26 the literal is split in two, since a
    // hex escape takes in as many hex digits as follow it: "\x1a1" would be one escape, not two
    // bytes. The UTF-16 list is split behind \0 for a like reason, and is built with its length,
    // 10, because a string made from the bare literal would stop at the first NUL, after three
    // bytes.
    std::string list;
    // The order matters within a line too: for "145,000" the note that 145 is truncated to 125
    // must come before the warning about the ",000" stuck to it.
    std::string diagnostics; // all but the counts line
    // Singular and plural are part of the expected text. A line counts as an entry even when its
    // record has nowhere to go: channels 0, -3 and 2049 give 3 entries and 3 errors.
    std::string counts;      // the counts line, without its LF
};

// Returns the full report, counts line included. `counts` is overwritten as a whole, so a caller
// can use one variable for several lists in turn.
std::string checked(const std::string& list, CheckCounts& counts,
                    const CheckBufferSizes& sizes = {})
{
    // The sink stands outside the block so that it outlives the writer. Nothing here flushes by
    // hand: the text is taken after the block has ended the writer, when what it still held has
    // gone to the sink.
    StringSink sink;
    {
        BufferedWriter out(sink, false);
        MemorySource source(list);
        counts = check_list(source, "L.prg", out, sizes).counts;
    }
    return sink.text();
}

// The default buffers, and buffers of a few bytes, where every line is longer than the reader's
// and the bytes behind the end come in many blocks.
const std::vector<CheckBufferSizes> buffer_sizes = {{}, {1, 1}, {2, 3}, {5, 2}, {64, 1}, {64, 7}};

const std::string ok = "1 433125 145000\n";

// Built on the first call and shared by the two tests that walk through it, one for the written
// report and one for the findings as data.
const std::vector<CheckCase>& check_cases()
{
    // The channel wraps at 16 bits and the values at 32: 65537 - 65536 = 1, -32769 + 65536 =
    // 32767, 4295400421 - 4294967296 = 433125. Later checks work on the wrapped number, so 32767
    // is then found to have no slot. Slots are 16 bytes each, for channels 1 to 2048: channel 256
    // ends at byte 4096 and just fits the blank image, while 257 ends at 257 * 16 = 4112 and
    // lengthens it.
    static const std::vector<CheckCase> cases = {
        {"a clean list", ok + "2 216000 0 remark\r\n3 32983875 32767875", "",
         "3 entries, 0 errors, 0 warnings"},
        {"an empty list", "",
         "L.prg:1: warning: the list gives no entries; ztprog will write a blank image\n",
         "0 entries, 0 errors, 1 warning"},
        {"blank lines at the end", ok + "\n \t\n\n", "", "1 entry, 0 errors, 0 warnings"},
        {"a blank line before more entries", ok + "\n" + ok + "\n" + ok,
         "L.prg:2: error: the list ends early at this blank line; 3 lines after it will not be "
         "read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a comment before more entries", ok + "; repeaters\n" + ok,
         "L.prg:2: error: the list ends early at this line: not a number where one must begin; "
         "1 line after it will not be read\n",
         "1 entry, 1 error, 0 warnings"},
        {"two numbers before more entries", ok + "2 433125\n" + ok,
         "L.prg:2: error: the list ends early at this line: fewer than three numbers; channel 2 "
         "on it is not programmed; 1 line after it will not be read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a sign without a digit before more entries", ok + "2 - 433125 145000\n" + ok,
         "L.prg:2: error: the list ends early at this line: a sign with no digit behind it; "
         "channel 2 on it is not programmed; 1 line after it will not be read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a last line that is no entry but begins like one", ok + "2 433125\n\n",
         "L.prg:2: error: the list ends early at this line: fewer than three numbers; channel 2 "
         "on it is not programmed\n",
         "1 entry, 1 error, 0 warnings"},
        {"a last line of a channel and one value", ok + "2 5\n",
         "L.prg:2: error: the list ends early at this line: fewer than three numbers; channel 2 "
         "on it is not programmed\n",
         "1 entry, 1 error, 0 warnings"},
        {"a last line whose value is no number", ok + "7 x 5\n",
         "L.prg:2: error: the list ends early at this line: not a number where one must begin; "
         "channel 7 on it is not programmed\n",
         "1 entry, 1 error, 0 warnings"},
        {"a heading alone after the last entry", ok + "; the end\n\n",
         "L.prg:2: note: the list ends at this line: not a number where one must begin\n",
         "1 entry, 0 errors, 0 warnings"},
        {"a blank line, then a byte 26 with text behind it", ok + "\n\x1a x\n",
         "L.prg:3: error: the list ends early at a byte 26 (Ctrl-Z); the rest of this line will "
         "not be read\n",
         "1 entry, 1 error, 0 warnings"},
        {"blank lines, then a byte 26 before more lines", ok + "\r\n \t\r\n\x1a\r\n" + ok + ok,
         "L.prg:4: error: the list ends early at a byte 26 (Ctrl-Z); 2 lines after it will not be "
         "read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a blank line, then a byte 26 padded with more", ok + "\n\x1a\x1a \r\n\x1a", "",
         "1 entry, 0 errors, 0 warnings"},
        {"a blank line, then text, then a byte 26 with more behind it",
         ok + "\n; more\n\x1a\n" + ok + ok,
         "L.prg:2: error: the list ends early at this blank line; 1 line after it will not be "
         "read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a first line that is no entry", "channel first second\n",
         "L.prg:1: warning: this line ends the list before its first entry: not a number where "
         "one must begin\n",
         "0 entries, 0 errors, 1 warning"},
        {"a byte-order mark", "\xEF\xBB\xBF" + ok + ok,
         "L.prg:1: error: the list ends early at this line: not a number where one must begin; "
         "1 line after it will not be read\n"
         "L.prg:1: error: this list begins with a byte-order mark, which ztprog cannot read; save "
         "it without one (ANSI, or UTF-8 without a byte-order mark)\n"
         "L.prg:1: warning: the list gives no entries; ztprog will write a blank image\n",
         "0 entries, 2 errors, 1 warning"},
        {"a byte-order mark later on the first line", "X\xEF\xBB\xBF" + ok,
         "L.prg:1: warning: this line ends the list before its first entry: not a number where "
         "one must begin\n",
         "0 entries, 0 errors, 1 warning"},
        {"a byte-order mark behind a number on the first line", "1 \xEF\xBB\xBF" + ok,
         "L.prg:1: error: the list ends early at this line: not a number where one must begin; "
         "channel 1 on it is not programmed\n"
         "L.prg:1: warning: the list gives no entries; ztprog will write a blank image\n",
         "0 entries, 1 error, 1 warning"},
        // Its one line ends in the unit 000A, whose second byte is no line of its own.
        {"a list saved as UTF-16",
         std::string("\xFF\xFE"
                     "1\0 \0"
                     "2\0\n\0",
                     10),
         "L.prg:1: warning: this line ends the list before its first entry: not a number where "
         "one must begin\n"
         "L.prg:1: error: this list is saved as UTF-16 text, which ztprog cannot read; save it as "
         "plain text (ANSI, or UTF-8 without a byte-order mark)\n",
         "0 entries, 1 error, 1 warning"},
        {"a byte 26 before more lines", ok + "\x1a\n" + ok,
         "L.prg:2: error: the list ends early at a byte 26 (Ctrl-Z); 1 line after it will not "
         "be read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a byte 26 inside a line", "1 433125\x1a 145000\n" + ok,
         "L.prg:1: error: the list ends early at a byte 26 (Ctrl-Z); the rest of this line and 1 "
         "line after it will not be read\n"
         "L.prg:1: error: the list ends early at this line: fewer than three numbers; channel 1 "
         "on it is not programmed\n"
         "L.prg:1: warning: the list gives no entries; ztprog will write a blank image\n",
         "0 entries, 2 errors, 1 warning"},
        {"byte 26 padding at the end", ok + "\x1a\x1a\x1a\n", "", "1 entry, 0 errors, 0 warnings"},
        // The second list's own byte 26 behind its last line end is no line of it.
        {"two lists joined, each ending in a byte 26",
         "1 433125 145000\r\n\x1a"
         "1 433125 145000\r\n2 216000 0\r\n\x1a",
         "L.prg:2: error: the list ends early at a byte 26 (Ctrl-Z); the rest of this line and 1 "
         "line after it will not be read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a byte 26 before lines and a last line of bytes 26", ok + "\x1a\n" + ok + "\x1a\x1a",
         "L.prg:2: error: the list ends early at a byte 26 (Ctrl-Z); 1 line after it will not be "
         "read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a byte 26 before a last line that begins with a byte 26", ok + "\x1a\n\x1a x",
         "L.prg:2: error: the list ends early at a byte 26 (Ctrl-Z); 1 line after it will not be "
         "read\n",
         "1 entry, 1 error, 0 warnings"},
        {"channels without a slot", "0 433125 145000\n-3 433125 145000\n2049 433125 145000\n",
         "L.prg:1: error: channel 0 has no slot; its record will not be stored\n"
         "L.prg:2: error: channel -3 has no slot; its record will not be stored\n"
         "L.prg:3: error: channel 2049 has no slot; its record will not be stored\n",
         "3 entries, 3 errors, 0 warnings"},
        {"channels past the blank image", "256 433125 145000\n257 433125 145000\n2048 0 0\n",
         "L.prg:2: warning: channel 257 lengthens the image past 4096 bytes (its slot ends at "
         "byte 4112)\n"
         "L.prg:3: warning: channel 2048 lengthens the image past 4096 bytes (its slot ends at "
         "byte 32768)\n"
         "L.prg:3: warning: the first value 0 is -1728 steps of 125 from 216000, outside 0 to "
         "262143; its block will read back as 2048000\n",
         "3 entries, 0 errors, 3 warnings"},
        {"a channel given again", ok + "2 216000 0\n" + ok + ok,
         "L.prg:3: warning: channel 1 is given again; this entry replaces the one on line 1\n"
         "L.prg:4: warning: channel 1 is given again; this entry replaces the one on line 3\n",
         "4 entries, 0 errors, 2 warnings"},
        {"digits that wrap", "65537 433125 145000\n-32769 2147483648 4294967296\n",
         "L.prg:1: warning: the channel number's digits wrap: it reads as channel 1\n"
         "L.prg:2: warning: the channel number's digits wrap: it reads as channel 32767\n"
         "L.prg:2: error: channel 32767 has no slot; its record will not be stored\n"
         "L.prg:2: warning: the first value's digits wrap: it reads as -2147483648\n"
         "L.prg:2: warning: the first value -2147483648 is -17181597 steps of 125 from 216000, "
         "outside 0 to 262143; its block will read back as 17563625\n"
         "L.prg:2: warning: the second value's digits wrap: it reads as 0\n",
         "2 entries, 1 error, 5 warnings"},
        {"a first value whose digits wrap alone", "1 4295400421 145000\n",
         "L.prg:1: warning: the first value's digits wrap: it reads as 433125\n",
         "1 entry, 0 errors, 1 warning"},
        {"a second value whose digits wrap alone", "1 433125 4295112296\n",
         "L.prg:1: warning: the second value's digits wrap: it reads as 145000\n",
         "1 entry, 0 errors, 1 warning"},
        {"numbers at the edge of their fields", "-32768 -2147483648 2147483647\n",
         "L.prg:1: error: channel -32768 has no slot; its record will not be stored\n"
         "L.prg:1: warning: the first value -2147483648 is -17181597 steps of 125 from 216000, "
         "outside 0 to 262143; its block will read back as 17563625\n"
         "L.prg:1: warning: the second value 2147483647 is 17179869 steps of 125, outside 0 to "
         "262143; its block will read back as 17563625\n",
         "1 entry, 1 error, 2 warnings"},
        {"step counts a block cannot hold", "1 216000 -125\n2 215875 32768000\n",
         "L.prg:1: warning: the second value -125 is -1 steps of 125, outside 0 to 262143; its "
         "block will read back as 7875\n"
         "L.prg:2: warning: the first value 215875 is -1 steps of 125 from 216000, outside 0 to "
         "262143; its block will read back as 223875\n"
         "L.prg:2: warning: the second value 32768000 is 262144 steps of 125, outside 0 to "
         "262143; its block will read back as 0\n",
         "2 entries, 0 errors, 3 warnings"},
        {"values between whole steps", "1 216124 145010\n2 215900 -124\n",
         "L.prg:1: note: the first value 216124 is not a whole number of steps of 125 from "
         "216000; it is truncated to 216000\n"
         "L.prg:1: note: the second value 145010 is not a whole number of steps of 125; it is "
         "truncated to 145000\n"
         "L.prg:2: note: the first value 215900 is not a whole number of steps of 125 from "
         "216000; it is truncated to 216000\n"
         "L.prg:2: note: the second value -124 is not a whole number of steps of 125; it is "
         "truncated to 0\n",
         "2 entries, 0 errors, 0 warnings"},
        {"CRs that end no line", ok + "2 433125 14\r5000\n3 433125 145000\r\r\r\n4 216000 0\r",
         "L.prg:2: warning: a CR that does not stand before an LF does not end the line; the "
         "text on either side of it runs together\n",
         "4 entries, 0 errors, 1 warning"},
        {"lines ended by CRs alone", "1 433125 145000\r2 433125 145000\r",
         "L.prg:1: warning: a CR that does not stand before an LF does not end the line; the "
         "text on either side of it runs together\n"
         "L.prg:1: note: the second value 1450002 is not a whole number of steps of 125; it is "
         "truncated to 1450000\n",
         "1 entry, 0 errors, 1 warning"},
        {"two stray CRs on one line, warned once", "1 4331\r25 14\r5000\n",
         "L.prg:1: warning: a CR that does not stand before an LF does not end the line; the "
         "text on either side of it runs together\n",
         "1 entry, 0 errors, 1 warning"},
        {"a CR in a remark", ok + "2 433125 145000 club\rrepeater\r\n",
         "L.prg:2: note: a CR that does not stand before an LF is dropped from this line's "
         "remark, where it changes nothing\n",
         "2 entries, 0 errors, 0 warnings"},
        {"a CR that joins digits to the second value", "1 433125 14500\r0 remark\n",
         "L.prg:1: warning: a CR that does not stand before an LF does not end the line; the "
         "text on either side of it runs together\n",
         "1 entry, 0 errors, 1 warning"},
        {"text stuck to the second value",
         "1 433125 145000.5\n2 433125 145000kHz club\n3 433125 145,000\n4 433125 145000-5\n",
         "L.prg:1: warning: \".5\" follows the second value 145000 with no blank between; "
         "ztprog ignores it\n"
         "L.prg:2: warning: \"kHz\" follows the second value 145000 with no blank between; "
         "ztprog ignores it\n"
         "L.prg:3: note: the second value 145 is not a whole number of steps of 125; it is "
         "truncated to 125\n"
         "L.prg:3: warning: \",000\" follows the second value 145 with no blank between; ztprog "
         "ignores it\n"
         "L.prg:4: warning: \"-5\" follows the second value 145000 with no blank between; "
         "ztprog ignores it\n",
         "4 entries, 0 errors, 4 warnings"},
        {"a stuck word of exactly the length shown is not cut",
         "1 433125 145000" + std::string(20, 'x') + "\n",
         "L.prg:1: warning: \"xxxxxxxxxxxxxxxxxxxx\" follows the second value 145000 with no "
         "blank between; ztprog ignores it\n",
         "1 entry, 0 errors, 1 warning"},
        {"a stuck word one longer than shown is cut",
         "1 433125 145000" + std::string(20, 'x') + "y\n",
         "L.prg:1: warning: \"xxxxxxxxxxxxxxxxxxxx...\" follows the second value 145000 with no "
         "blank between; ztprog ignores it\n",
         "1 entry, 0 errors, 1 warning"},
        {"a long stuck word is shown cut", "1 433125 145000" + std::string(30, 'x') + "\n",
         "L.prg:1: warning: \"xxxxxxxxxxxxxxxxxxxx...\" follows the second value 145000 with no "
         "blank between; ztprog ignores it\n",
         "1 entry, 0 errors, 1 warning"},
        {"a byte 26 in a remark with nothing after it", ok + "2 433125 145000 club\x1a repeater\n",
         "L.prg:2: note: a byte 26 (Ctrl-Z) in this line's remark ends the list; what follows it "
         "on the line changes nothing\n",
         "2 entries, 0 errors, 0 warnings"},
        // A digit behind it would have lengthened the second value had it stood right behind
        // the numbers; behind a remark it changes nothing either.
        {"a byte 26 in a remark with a digit after it",
         "1 433125 145000 club\x1a"
         "5\n",
         "L.prg:1: note: a byte 26 (Ctrl-Z) in this line's remark ends the list; what follows it "
         "on the line changes nothing\n",
         "1 entry, 0 errors, 0 warnings"},
        {"a byte 26 right behind the numbers with words after it", "1 433125 145000\x1a club\n",
         "L.prg:1: note: a byte 26 (Ctrl-Z) in this line's remark ends the list; what follows it "
         "on the line changes nothing\n",
         "1 entry, 0 errors, 0 warnings"},
        {"a byte 26 behind a remark longer than the reader's buffer, with lines after it",
         "1 433125 145000 " + std::string(70000, 'x') + "\x1a\n" + ok,
         "L.prg:1: error: the list ends early at a byte 26 (Ctrl-Z); 1 line after it will not be "
         "read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a byte 26 far behind the start of a line that is no entry",
         ok + "x" + std::string(70000, ' ') + "\x1a tail\n" + ok,
         "L.prg:2: error: the list ends early at a byte 26 (Ctrl-Z); the rest of this line and 1 "
         "line after it will not be read\n"
         "L.prg:2: note: the list ends at this line: not a number where one must begin\n",
         "1 entry, 1 error, 0 warnings"},
        {"a byte 26 in a remark with lines after it", "1 433125 145000 club\x1a\n" + ok,
         "L.prg:1: error: the list ends early at a byte 26 (Ctrl-Z); 1 line after it will not be "
         "read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a byte 26 that cuts the second value",
         "1 433125 1450\x1a"
         "00\n",
         "L.prg:1: note: the second value 1450 is not a whole number of steps of 125; it is "
         "truncated to 1375\n"
         "L.prg:1: error: the list ends early at a byte 26 (Ctrl-Z); the rest of this line will "
         "not be read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a byte 26 before any entry", "\x1a" + ok,
         "L.prg:1: error: the list ends early at a byte 26 (Ctrl-Z); the rest of this line will "
         "not be read\n"
         "L.prg:1: warning: the list gives no entries; ztprog will write a blank image\n",
         "0 entries, 1 error, 1 warning"},
        {"a blank first line and nothing else", "\n\n",
         "L.prg:1: warning: the list gives no entries; ztprog will write a blank image\n",
         "0 entries, 0 errors, 1 warning"},
        {"unread lines counted when the last has no LF", ok + "\n" + ok + "x",
         "L.prg:2: error: the list ends early at this blank line; 2 lines after it will not be "
         "read\n",
         "1 entry, 1 error, 0 warnings"},
        {"a CR past the end of the list", ok + "\n2 433\r125 145000\n",
         "L.prg:2: error: the list ends early at this blank line; 1 line after it will not be "
         "read\n",
         "1 entry, 1 error, 0 warnings"},
    };
    // Steps are truncated toward zero: 215900 lies 100 below 216000, which makes 0 steps and a
    // note, while 215875 makes -1 and is out of range. Out of range, the note on whole steps is
    // left out: 2147483647 leaves a remainder of 22, yet gets the range warning alone. The largest
    // count is 262143, so a second value of 262143 * 125 = 32767875 passes and 32768000 does not.
    return cases;
}

// The cases fix three outcomes for a byte 26. It is an error when lines behind it are lost or the
// rest of its line would have counted, a note when it merely cuts a remark short, and passed over
// as padding at the end. In "1 433125 1450" with a byte 26 and 00 behind it, no line is lost, but
// the 00 would have made the second value 145000, so it is an error.
TEST(CheckList, GivesEachListItsDiagnosticsInLineOrder)
{
    // A line that is no entry is an error when lines behind it are lost or when it begins with a
    // channel number, as "7 x 5" does. With neither, it is a warning on the first line and a note
    // further down. Blank lines with nothing behind them give no finding once there is an entry.
    for (const auto& c : check_cases()) {
        for (const CheckBufferSizes& sizes : buffer_sizes) {
            CheckCounts counts;
            // `counts` is filled but not compared here, as the last line of the text already holds
            // the same numbers.
            const std::string output = checked(c.list, counts, sizes);
            EXPECT_EQ(output, c.diagnostics + c.counts + "\n")
                << c.name << ", buffers of " << sizes.list << " and " << sizes.after_end;
        }
    }
}

// A run of CRs before a line's numbers, ending exactly at the edge of the reader's buffer (and
// one byte either side of it), is warned of as anywhere else.
TEST(CheckList, WarnsOfCrsBeforeTheNumbersWhereverTheBufferEnds)
{
    // The channels 1, 2 and 9 differ, so no entry replaces another and the CR warning stays the
    // sole finding.
    const std::string other = "2 433125 145000\n";
    for (const std::string& before : {std::string(), ok, ok + other}) {
        const std::string line = std::to_string(before.size() / ok.size() + 1);
        for (std::size_t crs = 1; crs <= 4; ++crs) {
            // These CRs stand before a digit, not before an LF, so they are dropped and the line
            // still reads as channel 9. The run is warned of once, whatever its length.
            const std::string list = before + std::string(crs, '\r') + "9 433125 145000\n";
            // With one line before and two CRs the buffer is 17, 18 or 19 bytes: its edge falls
            // before the last CR, right behind it, or behind the digit 9. With nothing before and
            // one CR the smallest size is 0, and the same report is expected for it.
            for (const std::size_t edge :
                 {before.size() + crs - 1, before.size() + crs, before.size() + crs + 1}) {
                CheckCounts counts;
                EXPECT_EQ(checked(list, counts, {edge, read_block_size}),
                          "L.prg:" + line +
                              ": warning: a CR that does not stand before an LF does not end the "
                              "line; the text on either side of it runs together\n" +
                              (line == "1" ? "1 entry" : line + " entries") +
                              ", 0 errors, 1 warning\n")
                    << crs << " CRs after " << before.size() << " bytes, buffer of " << edge;
            }
        }
    }
}

TEST(CheckList, CountsEntriesErrorsAndWarningsAndFailsOnlyForThoseTwo)
{
    CheckCounts counts;
    checked(ok + "1 216000 145010\n0 433125 145000\n300 433125 145000\n", counts);
    EXPECT_EQ(counts.entries, 4u);
    EXPECT_EQ(counts.errors, 1u);
    EXPECT_EQ(counts.warnings, 2u);
    EXPECT_EQ(check_status(counts), 1);

    checked(ok + "2 216000 145010\n", counts); // a note alone
    EXPECT_EQ(check_status(counts), 0);
    checked(ok + "300 433125 145000\n", counts); // a warning alone
    EXPECT_EQ(check_status(counts), 1);
}

// Uses the callback form with the default buffers and copies each finding, so that they can be
// looked at after check_list has returned. The outcome goes back through the parameter because the
// findings are the return value.
std::vector<Finding> findings_of(const std::string& list, CheckOutcome& outcome)
{
    std::vector<Finding> findings;
    MemorySource source(list);
    outcome = check_list(source, [&](const Finding& finding) { findings.push_back(finding); });
    return findings;
}

// The text of check is its findings, each written as a line, and the counts: nothing it says
// is made anywhere but from the data.
TEST(CheckList, TellsAsTextWhatItGivesAsData)
{
    for (const auto& c : check_cases()) {
        CheckOutcome outcome;
        const std::vector<Finding> findings = findings_of(c.list, outcome);
        StringSink sink;
        {
            BufferedWriter out(sink, false);
            for (const Finding& finding : findings) {
                // findings_of gives check_list no name for the list, so the name comes in here. It
                // must be the one the table's expected text begins with.
                write_finding(out, "L.prg", finding);
            }
            write_check_counts(out, outcome.counts);
        }
        EXPECT_EQ(sink.text(), c.diagnostics + c.counts + "\n") << c.name;
    }
}

// The line and severity expected of the first finding of `kind` in `list`. Other findings may
// stand beside it: a byte-order mark, for example, also makes the first line end the list.
struct KindCase {
    std::string list;
    std::uint64_t line;
    Severity severity;
    FindingKind kind;
};

TEST(CheckList, GivesEachFindingItsKindLineAndSeverity)
{
    // What stands behind a line decides its kind: "; more" with an entry after it is
    // ends_early_at_line, an error, while "; end" with nothing after it is ends_at_line, a note.
    // The last list is plain one-byte text behind the bytes FF FE and has no NUL, so those two
    // bytes alone must be enough for saved_as_unicode.
    const std::vector<KindCase> cases = {
        {ok + "2 433125 14\r5000\n", 2, Severity::warning, FindingKind::cr_in_numbers},
        {"65537 433125 145000\n", 1, Severity::warning, FindingKind::channel_wraps},
        {ok + "0 433125 145000\n", 2, Severity::error, FindingKind::no_slot},
        {"257 433125 145000\n", 1, Severity::warning, FindingKind::lengthens_image},
        {ok + ok, 2, Severity::warning, FindingKind::channel_again},
        {"1 433125 4294967296\n", 1, Severity::warning, FindingKind::value_wraps},
        {"1 216124 145000\n", 1, Severity::note, FindingKind::not_whole_steps},
        {"1 216000 -125\n", 1, Severity::warning, FindingKind::steps_out_of_range},
        {"1 433125 145000kHz\n", 1, Severity::warning, FindingKind::text_after_value},
        {"1 433125 145000 a\rb\n", 1, Severity::note, FindingKind::cr_in_remark},
        {ok + "\x1a\n" + ok, 2, Severity::error, FindingKind::ends_early_at_ctrl_z},
        {"1 433125 145000 a\x1a b\n", 1, Severity::note, FindingKind::ctrl_z_in_remark},
        {ok + "\n" + ok, 2, Severity::error, FindingKind::ends_early_at_blank},
        {ok + "; more\n" + ok, 2, Severity::error, FindingKind::ends_early_at_line},
        {"channel first second\n", 1, Severity::warning, FindingKind::ends_before_first_entry},
        {ok + "; end\n", 2, Severity::note, FindingKind::ends_at_line},
        {"\xEF\xBB\xBF" + ok, 1, Severity::error, FindingKind::byte_order_mark},
        {"", 1, Severity::warning, FindingKind::no_entries},
        {ok + "2 433125\n", 2, Severity::error, FindingKind::ends_at_partial_entry},
        {"\xFF\xFE" + ok, 1, Severity::error, FindingKind::saved_as_unicode},
    };
    std::set<FindingKind> kinds;
    for (const KindCase& c : cases) {
        CheckOutcome outcome;
        const std::vector<Finding> findings = findings_of(c.list, outcome);
        const auto found = std::find_if(findings.begin(), findings.end(),
                                        [&](const Finding& f) { return f.kind == c.kind; });
        // An ASSERT, since the lines below read through `found` and must not do so when it is the
        // end of the vector.
        ASSERT_NE(found, findings.end()) << finding_kind_name(c.kind);
        EXPECT_EQ(found->line, c.line) << finding_kind_name(c.kind);
        EXPECT_EQ(found->severity, c.severity) << finding_kind_name(c.kind);
        EXPECT_FALSE(found->message.empty()) << finding_kind_name(c.kind);
        kinds.insert(c.kind);
    }
    // Being a set, `kinds` counts a kind once even if two cases give it. A kind that
    // finding_kind_count takes in but no list above produces makes this fail.
    EXPECT_EQ(kinds.size(), finding_kind_count) << "a kind without a case";
}

// What the words name is data too: the channel, the value, what it is stored as, its steps,
// the lines not read, the line replaced.
TEST(CheckList, GivesWhatEachMessageNamesAsFields)
{
    // Fields left out keep their defaults and are compared as well, so a finding that fills in
    // more than is listed here fails. 216124 is 124 above 216000, less than one step, so `steps`
    // is 0 and `read_back` equals `base`. The base belongs to the first value, so the case with
    // the second value -125 leaves it out. Channel 300 ends at 300 * 16 = 4800.
    const std::vector<std::pair<std::string, FindingArguments>> cases = {
        {"0 433125 145000\n", {.channel = 0}},
        {"2049 433125 145000\n", {.channel = 2049}},
        {ok + ok, {.channel = 1, .replaced_line = 1}},
        {"3 216124 145000\n",
         {.channel = 3, .value = 216124, .read_back = 216000, .steps = 0, .base = 216000}},
        {"300 433125 145000\n", {.channel = 300, .slot_end = 4800}},
        {"3 216000 -125\n", {.channel = 3, .value = -125, .read_back = 7875, .steps = -1}},
        {ok + "\n" + ok + ok, {.lines = 2}},
        {ok + "2 5\n" + ok, {.channel = 2, .lines = 1}},
        {ok + "-4 5\n", {.channel = -4}},
    };
    for (const auto& [list, arguments] : cases) {
        CheckOutcome outcome;
        const std::vector<Finding> findings = findings_of(list, outcome);
        // Exactly one finding is demanded before index 0 is used, so each list must be clean but
        // for the thing it shows.
        ASSERT_EQ(findings.size(), 1u) << list;
        EXPECT_EQ(findings[0].arguments, arguments) << list << findings[0].message;
    }
}

TEST(CheckList, NamesEveryKindOnceAndEverySeverity)
{
    std::set<std::string_view> names;
    // Relies on the kinds being numbered from 0 without gaps up to finding_kind_count - 1.
    for (std::size_t i = 0; i < finding_kind_count; ++i) {
        const std::string_view name = finding_kind_name(static_cast<FindingKind>(i));
        EXPECT_FALSE(name.empty()) << i;
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string_view::npos)
            << name;
        // The set holds views, not copies, so the characters of a name must outlive this pass of
        // the loop. Two kinds of the same name would leave the set smaller than the count compared
        // below.
        names.insert(name);
    }
    EXPECT_EQ(names.size(), finding_kind_count);
    EXPECT_EQ(finding_kind_name(FindingKind::no_slot), "no_slot");
    EXPECT_EQ(severity_name(Severity::note), "note");
    EXPECT_EQ(severity_name(Severity::warning), "warning");
    EXPECT_EQ(severity_name(Severity::error), "error");
    // The order of the enumerators is part of what is tested: they must stay sorted from the
    // mildest to the gravest.
    EXPECT_LT(Severity::note, Severity::warning);
    EXPECT_LT(Severity::warning, Severity::error);
}

// After a read error the findings made before it stand, and no counts are told.
TEST(CheckList, KeepsTheFindingsBeforeAReadError)
{
    const std::string list = "0 433125 145000\n1 433125 145000\n";
    test::ChunkedSource source(list, list.size(), EIO);
    std::vector<Finding> findings;
    const CheckOutcome outcome =
        check_list(source, [&](const Finding& finding) { findings.push_back(finding); });
    EXPECT_EQ(outcome.read_error, EIO);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, FindingKind::no_slot);
}

// Gives `text`, then NUL bytes without end, or a failure, as a device or a failing disk would.
class EndlessSource final : public ByteSource {
public:
    EndlessSource(std::string text, int failure) : text_(std::move(text)), failure_(failure) {}
    // The text and what follows it do not share a read: the last piece of text may come as a short
    // read, and the NULs or the failure begin with the next one. For a buffer that is not empty,
    // no branch gives 0 bytes without an error, so the reader is never told of an end of input.
    ReadResult read(std::span<char> into) override
    {
        if (at_ < text_.size()) {
            const std::size_t n = std::min(into.size(), text_.size() - at_);
            std::copy_n(text_.data() + at_, n, into.data());
            at_ += n;
            return {n, 0};
        }
        // The failure is not used up: each read behind the text gives it again, with no bytes.
        if (failure_ != 0) {
            return {0, failure_};
        }
        std::fill(into.begin(), into.end(), '\0');
        return {into.size(), 0};
    }

private:
    std::string text_;
    // The error number to fail with behind the text, or 0 for NUL bytes without end.
    int failure_;
    // The number of bytes of text_ given so far. It stops at text_.size(), and from then on read
    // goes to the failure or the NULs.
    std::size_t at_ = 0;
};

struct Checked {
    CheckOutcome outcome;
    std::string report;
};

// Takes any source, so it also serves input that fails or has no end, which a string cannot hold.
// It returns the whole outcome, read_error included, and uses the default buffers.
Checked check_source(ByteSource& source)
{
    StringSink sink;
    Checked checked;
    {
        BufferedWriter out(sink, false);
        checked.outcome = check_list(source, "L.prg", out);
    }
    checked.report = sink.text();
    return checked;
}

TEST(CheckList, SaysWhenTheListCannotBeReadAndGivesNoCounts)
{
    // The failure comes with nothing read, behind two entries, and behind a blank line with text
    // after it. In the third the list has already ended and the bytes behind it are being looked
    // at for the count, so an error met there must be told too.
    for (const std::string& before : {std::string(), ok + ok, ok + "\nx\n"}) {
        EndlessSource source(before, EIO);
        const Checked checked = check_source(source);
        EXPECT_EQ(checked.outcome.read_error, EIO) << before;
        EXPECT_EQ(checked.report.find("entries,"), std::string::npos) << checked.report;
    }
}

// Exactly as many lines behind the end as the bound counts are counted in full; one more is
// "more than" it. With and without an LF on the last of them.
TEST(CheckList, CountsUnreadLinesUpToItsBoundExactly)
{
    for (const std::uint64_t lines : {unread_line_bound, unread_line_bound + 1}) {
        // A last line counts with or without its LF, so both texts hold the same number of lines
        // and the same report is expected.
        for (const bool last_lf : {true, false}) {
            // Lines of two bytes keep this text near 2 MB, well below the byte bound, so it is the
            // line bound that decides.
            std::string text = ok + "\n";
            for (std::uint64_t i = 0; i < lines; ++i) {
                text += "x\n";
            }
            if (!last_lf) {
                text.pop_back();
            }
            MemorySource source(text);
            // The number is written out here and in a test further down, so both depend on
            // unread_line_bound being 1000000.
            const std::string count = lines > unread_line_bound ? "more than 1000000" : "1000000";
            EXPECT_EQ(check_source(source).report,
                      "L.prg:2: error: the list ends early at this blank line; " + count +
                          " lines after it will not be read\n1 entry, 1 error, 0 warnings\n")
                << lines << (last_lf ? " lines" : " lines, the last without LF");
        }
    }
}

// Behind a blank line that ends the list, the bytes read up to the byte bound (that line's LF
// the first of them) are counted to the end; one byte more and the count is a lower bound. Lines
// of 1 KiB keep the line bound far; the buffers are given, so that any build reads it in the
// same few thousand blocks.
TEST(CheckList, CountsUnreadLinesUpToItsByteBoundExactly)
{
    // 1023 bytes and an LF make 1024. The 65536 lines expected below are far fewer than 1000000,
    // so the line bound is not reached first.
    const std::string line = std::string(1023, 'x') + "\n";
    // `behind` counts the bytes after the blank line. With that line's LF added, the first length
    // comes to exactly the bound and the second to one byte more.
    for (const std::uint64_t behind : {unread_byte_bound - 1, unread_byte_bound}) {
        std::string text = ok + "\n";
        const std::size_t end = text.size() + behind;
        while (text.size() + line.size() <= end) {
            text += line;
        }
        // What the whole lines leave over, from 0 to 1023 bytes. If there is any, it counts as one
        // more line; if the whole lines fit exactly, nothing is added.
        text += std::string(end - text.size(), 'x'); // a last line without LF
        MemorySource source(text);
        std::vector<std::string> messages;
        check_list(source, [&messages](const Finding& f) { messages.push_back(f.message); },
                   {65536, 65536});
        const std::string count = behind < unread_byte_bound ? "65536" : "more than 65536";
        // Comparing the whole vector also shows that the blank line's message is the sole finding.
        EXPECT_EQ(messages, std::vector<std::string>{"the list ends early at this blank line; " +
                                                     count + " lines after it will not be read"})
            << behind << " bytes behind";
    }
}

TEST(CheckList, StopsCountingUnreadLinesAtItsBound)
{
    std::string text = ok + "\n";
    // The <= makes one line more than the bound, the smallest excess there can be.
    for (std::uint64_t i = 0; i <= unread_line_bound; ++i) {
        text += "x\n";
    }
    MemorySource source(text);
    EXPECT_EQ(check_source(source).report,
              "L.prg:2: error: the list ends early at this blank line; more than 1000000 lines "
              "after it will not be read\n1 entry, 1 error, 0 warnings\n");
}

// Input without end, like /dev/zero: the line that ends the list never ends, and the check
// looks no further than its byte bound.
TEST(CheckList, EndsOnInputWithoutEnd)
{
    EndlessSource zeros("", 0);
    EXPECT_EQ(check_source(zeros).report,
              "L.prg:1: warning: this line ends the list before its first entry: not a number "
              "where one must begin\n"
              "L.prg:1: error: this list is saved as UTF-16 text, which ztprog cannot read; save "
              "it as plain text (ANSI, or UTF-8 without a byte-order mark)\n"
              "0 entries, 1 error, 1 warning\n");
    // Here the first line is a proper entry, so the NULs further on bring no word of UTF-16. The
    // count is "more than 0" because the bound is reached inside a line that has not ended, with
    // no whole line seen.
    EndlessSource after_a_blank_line(ok + "\n", 0);
    EXPECT_EQ(check_source(after_a_blank_line).report,
              "L.prg:2: error: the list ends early at this blank line; more than 0 lines after "
              "it will not be read\n1 entry, 1 error, 0 warnings\n");
}

} // namespace
} // namespace zt

namespace zt {
namespace {

// The scan behind the end looks at each byte at most once, with lines of any length and blocks
// of any size: its cost grows with the list, never with the square of a line's length. It
// looks at every one, the rest of the ending line's included, as it must to count the lines.
TEST(CheckList, LooksAtEachByteBehindTheEndAtMostOnce)
{
    // The lines behind the end run from 50 of 2 bytes to 50 of 60,001, about 3 MB. If the scan
    // went back to the start of the line at each one-byte block, a single long line would cost
    // about 60,000 * 60,000 / 2 looks, far beyond the upper limit checked below.
    for (const std::size_t line_length : {1u, 100u, 60'000u}) {
        std::string behind;
        for (int i = 0; i < 50; ++i) {
            behind += std::string(line_length, 'x') + "\n";
        }
        for (const std::string ending : {"\n", "the end\n"}) {
            const std::string list = ok + ending + behind;
            // The ending line's bytes behind where the reader stopped, its LF aside, and the lines.
            const std::size_t rest = ending.size() - 1 + behind.size();
            for (const CheckBufferSizes& sizes : buffer_sizes) {
                MemorySource source(list);
                const CheckOutcome outcome = check_list(
                    source, [](const Finding&) {}, sizes);
                EXPECT_GE(outcome.looked_at_after_end, rest)
                    << line_length << ", buffers of " << sizes.list << " and " << sizes.after_end;
                EXPECT_LE(outcome.looked_at_after_end, rest + 1)
                    << line_length << ", buffers of " << sizes.list << " and " << sizes.after_end;
            }
        }
    }
}

// A byte 26 is left to tells_a_ctrl_z, and no_entries is left out because it does not say which
// line ended the list. Further kinds fall to the default, so one that names the end has to be
// added here, or the tests that compare ends will not see it.
bool tells_the_end(FindingKind kind)
{
    switch (kind) {
    case FindingKind::ends_early_at_blank:
    case FindingKind::ends_early_at_line:
    case FindingKind::ends_before_first_entry:
    case FindingKind::ends_at_line:
    case FindingKind::ends_at_partial_entry:
        return true;
    default:
        break;
    }
    return false;
}

// A list of a few lines of every shape that ends a list or not, CR LF or LF line ends, a last
// line without LF now and then, and byte 26 anywhere.
std::string random_list(std::mt19937& random)
{
    // Among these are entries, blank lines and lines that fail at their first, second or third
    // number. They carry no line end, which the loop below adds. A line can be picked more than
    // once, so channels repeat as well.
    static const std::vector<std::string> lines = {
        "1 433125 145000",
        "2 216000 0 club",
        "3 216125 125;x",
        "",
        "  \t",
        "; heading",
        "channel first second",
        "2 5",
        "7",
        "- 5 5",
        "4 x 5",
        "+",
        "\v",
        "5 433125\t145000",
    };
    std::uniform_int_distribution<std::size_t> pick(0, lines.size() - 1);
    std::uniform_int_distribution<int> count(0, 7);
    // Gives 0 to 3, so a comparison with 0 holds about one time in four.
    std::uniform_int_distribution<int> coin(0, 3);
    std::string list;
    const int n = count(random);
    for (int i = 0; i < n; ++i) {
        list += lines[pick(random)];
        // A line before the last must get its end, or the next would run into it. The last goes
        // without one about one time in four. For the earlier lines the coin is not drawn here, as
        // || stops at a true left side.
        if (i + 1 < n || coin(random) != 0) {
            list += coin(random) == 0 ? "\r\n" : "\n";
        }
    }
    // coin - 1 runs from -1 to 2, so about half the lists get no byte 26, a quarter get one and a
    // quarter get two.
    for (int z = coin(random) - 1; z > 0; --z) {
        // Made anew on each pass because the list has grown by a byte. The upper end list.size()
        // is included, so the byte can also land behind the last character.
        std::uniform_int_distribution<std::size_t> where(0, list.size());
        list.insert(where(random), 1, '\x1a');
    }
    return list;
}

// Takes the error and the note alike: whether the byte 26 costs anything decides between the two,
// but the line they name is what gets compared.
bool tells_a_ctrl_z(FindingKind kind)
{
    return kind == FindingKind::ends_early_at_ctrl_z || kind == FindingKind::ctrl_z_in_remark;
}

// For random lists, check tells that the list ends (at a blank line, at a line, before its
// first entry) on exactly the line that ztprog's early-end line names, and tells no such thing
// where ztprog names none. What a byte 26 keeps from being read is told apart: on the line of
// the byte 26 that ztprog names, when it names one, and else only on its early-end line.
TEST(CheckList, TellsTheEndOfRandomListsOnTheLineZtprogNames)
{
    // The seed is fixed, so a list that fails comes back on the next run. The standard fixes the
    // numbers mt19937 gives but not what the distributions make of them, so another standard
    // library may try other lists.
    std::mt19937 random(2026);
    std::uniform_int_distribution<std::size_t> size(1, 9);
    int cuts = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string list = random_list(random);
        // The conversion and the check read the list through buffers of the same 1 to 9 bytes. The
        // blocks behind the end get a random size of their own further down.
        const std::size_t buffer = size(random);
        const auto conversion = convert_in_memory(list, models.front(), {buffer, 5});
        MemorySource source(list);
        std::vector<std::uint64_t> told;
        std::vector<std::uint64_t> ctrl_z_told;
        check_list(source,
                   [&](const Finding& finding) {
                       if (tells_the_end(finding.kind)) {
                           told.push_back(finding.line);
                       }
                       if (tells_a_ctrl_z(finding.kind)) {
                           ctrl_z_told.push_back(finding.line);
                       }
                   },
                   {buffer, size(random)});
        const ConversionEnd& end = conversion->end;
        // A line of 0 means that the conversion names none and becomes an empty vector. Comparing
        // vectors then checks the line and also that the end is told no more than once.
        const std::vector<std::uint64_t> named =
            end.early_end_line == 0 ? std::vector<std::uint64_t>{}
                                    : std::vector<std::uint64_t>{end.early_end_line};
        EXPECT_EQ(told, named) << testing::PrintToString(list) << ", buffer of " << buffer;
        // When the conversion names a line cut by a byte 26, exactly one finding must tell of it,
        // on that line.
        if (end.cut_line != 0) {
            EXPECT_EQ(ctrl_z_told, std::vector<std::uint64_t>{end.cut_line})
                << testing::PrintToString(list) << ", buffer of " << buffer;
        }
        // This also covers lists where cut_line is 0: a finding on the early-end line is then
        // allowed but not demanded. Where both are 0 any such finding fails, since lines are
        // counted from 1.
        for (const std::uint64_t line : ctrl_z_told) {
            EXPECT_TRUE(line == end.cut_line || line == end.early_end_line)
                << line << " in " << testing::PrintToString(list) << ", buffer of " << buffer;
        }
        cuts += end.cut_line != 0 ? 1 : 0;
    }
    // The exact comparison with cut_line runs only for these lists, so without this check it could
    // pass without having been tried.
    EXPECT_GT(cuts, 50) << cuts; // the random lists reach the case often
}

// `text` saved as UTF-16, each unit little-endian or big-endian, behind its byte-order mark
// when `mark`.
std::string utf16_bytes(std::u16string_view text, bool big_endian, bool mark)
{
    std::string bytes;
    // The character 1, U+0031, comes out as the bytes 31 00 in little-endian order and 00 31 in
    // big-endian.
    const auto put = [&](char16_t unit) {
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>(unit >> 8);
        // The braces make a string of these two characters, a NUL among them. With parentheses the
        // first would be taken as a count.
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    };
    if (mark) {
        // The mark goes through `put` like any other unit, so it comes out as FF FE or FE FF and
        // agrees with the byte order of the text.
        put(u'\uFEFF');
    }
    for (const char16_t unit : text) {
        put(unit);
    }
    return bytes;
}

struct Utf16Case {
    std::string name;
    std::u16string text;
    std::uint64_t lines_after; // the lines after the first that check counts as not read
    // Added as it stands, not turned into 16-bit units, so that a single byte 26 can follow the
    // text.
    std::string tail{};        // bytes behind the text
};

// A list saved as UTF-16 ends at its first line; the lines after it are counted as an editor
// shows them, in 16-bit units, whichever the byte order, with the byte-order mark or without,
// with CR LF or LF, with a last line end or without: the second byte of a unit 000A is no line,
// and a byte 0A or 1A inside another character is neither a line end nor a byte 26 that ends
// the text. Blank lines alone behind the first are not text that the list loses.
TEST(CheckList, CountsTheLinesOfAUtf16ListAsAnEditorShowsThem)
{
    const std::u16string one = u"1 433125 145000";
    // U+010A is 0A 01 in little-endian order and 01 0A in big-endian, so a search for single bytes
    // would see a line end that is not there in either. A last line of one x counts as a line, one
    // of a single blank does not, and neither does a Ctrl-Z behind the last line end, be it a unit
    // or a byte.
    const std::vector<Utf16Case> cases = {
        {"three lines", one + u"\n2 216000 0\n3 216125 125\n", 2},
        {"three lines, CR LF", one + u"\r\n2 216000 0\r\n3 216125 125\r\n", 2},
        {"three lines, the last without its line end", one + u"\n2 216000 0\n3 216125 125", 2},
        {"three lines, CR LF, the last without its line end",
         one + u"\r\n2 216000 0\r\n3 216125 125", 2},
        {"one line", one + u"\r\n", 0},
        {"one line without its line end", one, 0},
        {"blank lines behind the first", one + u"\r\n\r\n \t\r\n", 0},
        {"a last line of a blank", one + u"\r\n ", 0},
        {"a last line of one character", one + u"\r\nx", 1},
        // U+010A, U+011A, U+040A, U+0A0A and U+1A1A hold a byte 0A or 1A.
        {"characters with a byte 0A or 1A in them",
         one + u" \u010A\u011A\r\n2 216000 0 \u040A\u0A0A\r\n\u1A1A\u011A\r\n", 2},
        {"a Ctrl-Z saved as UTF-16 behind the last line end",
         one + u"\r\n2 216000 0\r\n3 216125 125\r\n\u001A", 2},
        {"a byte 26 behind the last line end", one + u"\r\n2 216000 0\r\n", 1, "\x1a"},
    };
    // An odd size such as 1 or 5 splits a unit between two blocks, so which half of a unit comes
    // next has to be carried from one read to the following one.
    const std::vector<CheckBufferSizes> sizes = {{}, {1, 1}, {2, 3}, {5, 2}, {64, 7}};
    for (const Utf16Case& c : cases) {
        for (const bool big_endian : {false, true}) {
            for (const bool mark : {false, true}) {
                const std::string list = utf16_bytes(c.text, big_endian, mark) + c.tail;
                for (const CheckBufferSizes& size : sizes) {
                    const std::string where = c.name + (big_endian ? ", big-endian" : "") +
                                              (mark ? ", with its mark" : "") + ", buffers of " +
                                              std::to_string(size.list) + " and " +
                                              std::to_string(size.after_end);
                    MemorySource source(list);
                    std::vector<Finding> at_end;
                    bool unicode = false;
                    check_list(
                        source,
                        [&](const Finding& finding) {
                            unicode = unicode || finding.kind == FindingKind::saved_as_unicode;
                            // Both predicates feed one vector, so a byte 1A inside a character
                            // taken for a Ctrl-Z would add a second finding and fail the size
                            // check below.
                            if (tells_the_end(finding.kind) || tells_a_ctrl_z(finding.kind)) {
                                at_end.push_back(finding);
                            }
                        },
                        size);
                    EXPECT_TRUE(unicode) << where;
                    ASSERT_EQ(at_end.size(), 1u) << where;
                    EXPECT_EQ(at_end[0].line, 1u) << where;
                    EXPECT_EQ(at_end[0].arguments.lines, c.lines_after) << where;
                    // The kind alone does not settle this: ends_at_partial_entry stands for a list
                    // with lines behind its end and for one without, and there the words of the
                    // message tell the two apart.
                    const bool lost =
                        at_end[0].kind == FindingKind::ends_early_at_line ||
                        at_end[0].message.find("will not be read") != std::string::npos;
                    EXPECT_EQ(lost, c.lines_after != 0) << where << ": " << at_end[0].message;
                }
            }
        }
    }
}

// A NUL byte shows a list saved as UTF-16 only within the first 64 KiB of its first line, looked
// at from where the reader stopped: check and ztprog both call a list with its NUL at the last
// byte looked at UTF-16, and neither one with its NUL a byte further on, nor 70,000 bytes on.
TEST(CheckList, LooksForANulOnlyInTheFirst64KiBOfTheFirstLine)
{
    struct NulCase {
        std::string list;
        bool utf16;
    };
    const std::size_t look = EndOfListScan::first_line_look;
    // Pins the size because the case of 70,000 bytes lies outside the range looked at only while
    // that range is this small.
    ASSERT_EQ(look, 65536u);
    // Built by count, since a string made from the literal "\0" would be empty.
    const std::string nul(1, '\0');
    // With look - 1 characters before it the NUL stands at offset 65535, the last of the 65536
    // bytes looked at; one more puts it outside. Behind "1 " the reader stops at offset 2, so the
    // range moves along by two and a NUL at offset 65537 is still inside it.
    const std::vector<NulCase> cases = {
        {std::string(look - 1, 'x') + nul + "\n" + ok, true},
        {std::string(look, 'x') + nul + "\n" + ok, false},
        {std::string(70000, 'x') + nul + "\n" + ok, false},
        {"1 " + std::string(look - 1, 'x') + nul + "\n", true}, // stopped at its third byte
        {"1 " + std::string(look, 'x') + nul + "\n", false},
    };
    // The line expected at the very end of the conversion's warnings. Since ends_with is used
    // below, other warnings may stand before it.
    const std::string advice = std::string(models.front().list_file) + ": " +
                               std::string(encoding_advice(ListEncoding::utf16)) + "\n";
    for (const NulCase& c : cases) {
        // The offset of the first NUL is also the number of bytes before it.
        const std::string where = std::to_string(c.list.find('\0')) + " bytes before the NUL";
        for (const CheckBufferSizes& sizes : {CheckBufferSizes{}, CheckBufferSizes{7, 5}}) {
            MemorySource source(c.list);
            bool utf16 = false;
            check_list(
                source,
                [&](const Finding& finding) {
                    utf16 = utf16 || finding.kind == FindingKind::saved_as_unicode;
                },
                sizes);
            EXPECT_EQ(utf16, c.utf16) << where << ", buffers of " << sizes.list;
            const auto conversion = convert_in_memory(c.list, models.front(), {sizes.list, 5});
            EXPECT_EQ(conversion->warnings.ends_with(advice), c.utf16)
                << where << ", buffers of " << sizes.list;
        }
    }
}

} // namespace
} // namespace zt
