// The built ztimage, run as a user runs it, on images that the built ztprog makes.
#include "tests/image_samples.hpp"
#include "tests/program_runner.hpp"
#include "tests/test_support.hpp"
#include "tests/ztimage_case.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zt {
namespace {

namespace fs = std::filesystem;

const std::string usage = "usage: ztimage show [--raw] IMAGE.bin\n"
                          "       ztimage list IMAGE.bin\n"
                          "       ztimage check LIST.prg\n"
                          "       ztimage diff OLD.bin NEW.bin\n"
                          "       ztimage sum IMAGE.bin\n"
                          "       ztimage --help | --version\n";

// The help before its usage: each command's synopsis, its words beside it in one column.
const std::string help_words =
    "ztimage: show, list, check and compare ZT310 and ZT870 channel images and lists\n"
    "\n"
    "  show [--raw] IMAGE.bin  the image's slots as a table: channel, first value, "
    "second\n"
    "                          value; --raw adds each slot's 16 bytes\n"
    "  list IMAGE.bin          the channel list from which ztprog makes the image "
    "again\n"
    "  check LIST.prg          what ztprog will do with a list that its author may "
    "not expect\n"
    "  diff OLD.bin NEW.bin    every channel whose slot differs, with both readings\n"
    "  sum IMAGE.bin           the image's length, its sum of bytes and its CRC-32, as "
    "a\n"
    "                          programmer shows them\n"
    "\n"
    "A file named - is standard input. A value read from an image is its step count "
    "times 125\n"
    "(plus 216000 for the first value): the one multiple of the step that gives those "
    "bytes.\n"
    "Exit status: 0 fine, 1 findings or differences, 2 usage or I/O error. See "
    "ztimage(1).\n"
    "\n";

using test::blank_slots;

// The runs of ztimage that one row tells whole: the directory, the command line and streams, and
// what the run prints and exits with. A new case is a row; one that stands on POSIX files
// (/dev/full, /dev/zero, /proc/self/mem) says so in `not_on`, and the DOS suite leaves it out.
const std::vector<test::ZtimageCase>& ztimage_cases()
{
    using test::dos;
    const std::string table_head = "channel  first value  second value\n";
    const std::string raw_head = "channel  first value  second value  bytes\n";
    const std::string one_to_300 = test::slot_of(1737, 1160) + test::slot_of(0, 0) +
                                   blank_slots(297) + test::slot_of(8000, 256);
    const std::string odd = test::slot_of(0, 1) + test::block_of(2) + std::string(8, '\0') +
                            blank_slots(253) + "\xF0\xF0";
    const std::string blank = blank_slots(256);
    const std::string longest(32768, '\xFF');
    const std::string longer(32769, '\xFF');
    const std::string one_channel = test::slot_of(0, 0) + blank_slots(255);
    const std::string bad = test::slot_of(0, 0) + std::string(16, '\x00') + blank_slots(254);
    const std::string longer_than_any = ": is longer than any image (32768 bytes)\n";
    static const std::vector<test::ZtimageCase> cases = {
        {.name = "ShowsTheSlotsOfAnImageAsATable",
         .files = {{"ZT310.bin", one_to_300}},
         .arguments = {"show", "ZT310.bin"},
         .out = table_head + "      1       433125        145000\n"
                             "      2       216000             0\n"
                             "    300      1216000         32000\n"
                             "3 channels placed, 297 blank slots, 0 malformed slots, 4800 bytes\n"},
        {.name = "ShowsTheRawBytesOfEachSlot",
         .files = {{"ZT310.bin", one_to_300}},
         .arguments = {"show", "--raw", "ZT310.bin"},
         .out =
             raw_head +
             "      1       433125        145000  F8 F0 F2 F1 F0 FC F3 F0 F9 F0 FB F1 F0 FC F3 F0\n"
             "      2       216000             0  F0 F0 F0 F0 F0 FC F3 F0 F0 F0 F0 F0 F0 FC F3 F0\n"
             "    300      1216000         32000  F0 F0 F4 F0 F0 FC F3 F0 F0 F0 FD F7 F0 FC F3 F0\n"
             "3 channels placed, 297 blank slots, 0 malformed slots, 4800 bytes\n"},
        {.name = "ShowMarksMalformedSlots",
         .files = {{"odd.bin", odd}},
         .arguments = {"show", "odd.bin"},
         .out =
             table_head +
             "      1       216000           125\n"
             "      2  malformed                  F2 F0 F0 F0 F0 FC F3 F0 00 00 00 00 00 00 00 00\n"
             "    256  malformed                  F0 F0\n"
             "1 channel placed, 253 blank slots, 2 malformed slots, 4082 bytes\n",
         .status = 1},
        {.name = "ShowTellsAListIsNoImage",
         .files = {{"ZT310.prg", "1 433125 145000\n"}},
         .arguments = {"show", "ZT310.prg"},
         .out = table_head + "      1  malformed                  31 20 34 33 33 31 32 35 20 31 34 "
                             "35 30 30 30 0A\n"
                             "0 channels placed, 0 blank slots, 1 malformed slot, 16 bytes\n",
         .err = "ztimage: ZT310.prg: no slot is blank or well-formed; is this a channel image?\n",
         .status = 1},
        {.name = "ShowTellsAnEmptyStandardInputIsNoImage",
         .arguments = {"show", "-"},
         .out = table_head + "0 channels placed, 0 blank slots, 0 malformed slots, 0 bytes\n",
         .err = "ztimage: <stdin>: the file is empty; is this a channel image?\n",
         .status = 1},
        // One byte is no empty file: a slot cut short, malformed.
        {.name = "ShowsAFileOfOneByteAsAMalformedSlot",
         .files = {{"one.bin", "\xF0"}},
         .arguments = {"show", "one.bin"},
         .out = table_head + "      1  malformed                  F0\n"
                             "0 channels placed, 0 blank slots, 1 malformed slot, 1 byte\n",
         .err = "ztimage: one.bin: no slot is blank or well-formed; is this a channel image?\n",
         .status = 1},
        {.name = "ListNamesTheSlotsItCannotListAndListsTheRest",
         .files = {{"ZT310.bin", test::slot_of(1728, 1160) + test::block_of(0) +
                                     std::string(8, '\xFF') + blank_slots(254)}},
         .arguments = {"list", "ZT310.bin"},
         .out = "1 432000 145000\n",
         .err = "ztimage: ZT310.bin: channel 2: malformed slot, not listed: F0 F0 F0 F0 F0 FC F3 "
                "F0 FF FF FF FF FF FF FF FF\n",
         .status = 1},
        // The help: each command's synopsis, its words beside it in one column, then the usage.
        {.name = "HelpGivesEachCommandItsLine", .arguments = {"--help"}, .out = help_words + usage},
        // A bad command line: the reason and the usage on standard error, status 2.
        {.name = "RefusesNoCommand", .err = "ztimage: no command given\n" + usage, .status = 2},
        {.name = "RefusesAnUnknownCommand",
         .arguments = {"ZT310.bin"},
         .err = "ztimage: unknown command 'ZT310.bin'\n" + usage,
         .status = 2},
        {.name = "RefusesShowWithoutItsImage",
         .arguments = {"show"},
         .err = "ztimage: show takes one image file\n" + usage,
         .status = 2},
        {.name = "RefusesAnUnknownOption",
         .arguments = {"show", "--bogus", "ZT310.bin"},
         .err = "ztimage: unknown option '--bogus'\n" + usage,
         .status = 2},
        {.name = "RefusesCheckOfTwoLists",
         .arguments = {"check", "a.prg", "b.prg"},
         .err = "ztimage: check takes one list file, or - for standard input\n" + usage,
         .status = 2},
        {.name = "RefusesDiffOfOneImage",
         .arguments = {"diff", "a.bin"},
         .err = "ztimage: diff takes two image files\n" + usage,
         .status = 2},
        {.name = "RefusesRawOutsideShow",
         .arguments = {"list", "--raw", "a.bin"},
         .err = "ztimage: --raw goes with show only\n" + usage,
         .status = 2},
        {.name = "RefusesHelpWithMore",
         .arguments = {"help", "extra"},
         .err = "ztimage: help takes nothing else\n" + usage,
         .status = 2},
        {.name = "RefusesVersionWithMore",
         .arguments = {"--version", "extra"},
         .err = "ztimage: --version takes nothing else\n" + usage,
         .status = 2},
        // A file that cannot be read: its name and the system's words for why, status 2.
        {.name = "SaysAnImageToShowIsMissing",
         .arguments = {"show", "missing.bin"},
         .err = "ztimage: missing.bin: cannot read: No such file or directory\n",
         .status = 2},
        {.name = "SaysAFolderIsNoImageToList",
         .directories = {"folder"},
         .arguments = {"list", "folder"},
         .err = "ztimage: folder: cannot read: Is a directory\n",
         .status = 2},
        {.name = "SaysAListToCheckIsMissing",
         .arguments = {"check", "missing.prg"},
         .err = "ztimage: missing.prg: cannot read: No such file or directory\n",
         .status = 2},
        {.name = "SaysWhichImageOfADiffIsMissing",
         .files = {{"ZT310.bin", blank}},
         .arguments = {"diff", "ZT310.bin", "missing.bin"},
         .err = "ztimage: missing.bin: cannot read: No such file or directory\n",
         .status = 2},
        // A file or a standard input that opens but cannot be read is no empty file: the
        // reading fails, with the system's words for it. Reading /proc/self/mem from its start
        // fails at once, as a failing disk would.
        {.name = "SaysAClosedStandardInputCannotBeChecked",
         .arguments = {"check", "-"},
         .input_closed = true,
         .err = "ztimage: standard input: cannot read: Bad file descriptor\n",
         .status = 2,
         .not_on = dos},
        {.name = "SaysAClosedStandardInputCannotBeShown",
         .arguments = {"show", "-"},
         .input_closed = true,
         .err = "ztimage: standard input: cannot read: Bad file descriptor\n",
         .status = 2,
         .not_on = dos},
        {.name = "SaysAFolderOnStandardInputCannotBeChecked",
         .arguments = {"check", "-"},
         .input_is_the_directory = true,
         .err = "ztimage: standard input: cannot read: Is a directory\n",
         .status = 2,
         .not_on = dos},
        {.name = "SaysAFolderOnStandardInputCannotBeCompared",
         .files = {{"ZT310.bin", blank}},
         .arguments = {"diff", "ZT310.bin", "-"},
         .input_is_the_directory = true,
         .err = "ztimage: standard input: cannot read: Is a directory\n",
         .status = 2,
         .not_on = dos},
        {.name = "SaysAListThatFailsToReadCannotBeChecked",
         .links = {{"failing.bin", "/proc/self/mem"}},
         .arguments = {"check", "failing.bin"},
         .err = "ztimage: failing.bin: cannot read: Input/output error\n",
         .status = 2,
         .not_on = dos},
        {.name = "SaysAnImageThatFailsToReadCannotBeListed",
         .links = {{"failing.bin", "/proc/self/mem"}},
         .arguments = {"list", "failing.bin"},
         .err = "ztimage: failing.bin: cannot read: Input/output error\n",
         .status = 2,
         .not_on = dos},
        // No input, however long, takes more room or time than the longest image (or, for a
        // list, the bounds of what check counts behind the end of the list).
        {.name = "ShowsTheLongestImage",
         .files = {{"longest.bin", longest}},
         .arguments = {"show", "longest.bin"},
         .out =
             table_head + "0 channels placed, 2048 blank slots, 0 malformed slots, 32768 bytes\n"},
        {.name = "ShowsNoImageLongerThanTheLongest",
         .files = {{"longer.bin", longer}},
         .arguments = {"show", "longer.bin"},
         .err = "ztimage: longer.bin" + longer_than_any,
         .status = 2},
        {.name = "ListsNoImageLongerThanTheLongest",
         .files = {{"longer.bin", longer}},
         .arguments = {"list", "longer.bin"},
         .err = "ztimage: longer.bin" + longer_than_any,
         .status = 2},
        {.name = "ComparesNoImageLongerThanTheLongest",
         .files = {{"longest.bin", longest}, {"longer.bin", longer}},
         .arguments = {"diff", "longest.bin", "longer.bin"},
         .err = "ztimage: longer.bin" + longer_than_any,
         .status = 2},
        {.name = "ShowsNoEndlessFile",
         .arguments = {"show", "/dev/zero"},
         .err = "ztimage: /dev/zero" + longer_than_any,
         .status = 2,
         .not_on = dos},
        {.name = "ListsNoEndlessFile",
         .arguments = {"list", "/dev/zero"},
         .err = "ztimage: /dev/zero" + longer_than_any,
         .status = 2,
         .not_on = dos},
        {.name = "ComparesNoEndlessFile",
         .files = {{"longest.bin", longest}},
         .arguments = {"diff", "longest.bin", "/dev/zero"},
         .err = "ztimage: /dev/zero" + longer_than_any,
         .status = 2,
         .not_on = dos},
        {.name = "ChecksAnEndlessFileAsFarAsItsFirstLine",
         .arguments = {"check", "/dev/zero"},
         .out = "/dev/zero:1: warning: this line ends the list before its first entry: not a "
                "number where one must begin\n"
                "/dev/zero:1: error: this list is saved as UTF-16 text, which ztprog cannot read; "
                "save it as plain text (ANSI, or UTF-8 without a byte-order mark)\n"
                "0 entries, 1 error, 1 warning\n",
         .status = 1,
         .not_on = dos},
        // A full standard error, on runs that have something to say there: the status of a
        // failed write, whatever the run's own would have been; and the run's own when it has
        // nothing to say.
        {.name = "AFullStandardErrorFailsAListThatTellsOfASlot",
         .files = {{"bad.bin", bad}},
         .arguments = {"list", "bad.bin"},
         .errors_path = "/dev/full",
         .out = "1 216000 0\n",
         .status = 2,
         .not_on = dos},
        {.name = "AFullStandardErrorFailsAShowThatTellsOfAnEmptyFile",
         .files = {{"empty.bin", ""}},
         .arguments = {"show", "empty.bin"},
         .errors_path = "/dev/full",
         .out = table_head + "0 channels placed, 0 blank slots, 0 malformed slots, 0 bytes\n",
         .status = 2,
         .not_on = dos},
        {.name = "AFullStandardErrorLeavesARunWithNothingToTellAlone",
         .files = {{"ZT310.bin", one_channel}},
         .arguments = {"list", "ZT310.bin"},
         .errors_path = "/dev/full",
         .out = "1 216000 0\n",
         .not_on = dos},
        {.name = "ListTellsOfASlotItCannotList",
         .files = {{"bad.bin", bad}},
         .arguments = {"list", "bad.bin"},
         .out = "1 216000 0\n",
         .err = "ztimage: bad.bin: channel 2: malformed slot, not listed: 00 00 00 00 00 00 00 00 "
                "00 00 00 00 00 00 00 00\n",
         .status = 1},
        {.name = "ShowTellsAnEmptyFileIsNoImage",
         .files = {{"empty.bin", ""}},
         .arguments = {"show", "empty.bin"},
         .out = table_head + "0 channels placed, 0 blank slots, 0 malformed slots, 0 bytes\n",
         .err = "ztimage: empty.bin: the file is empty; is this a channel image?\n",
         .status = 1},
        {.name = "ListsAnImageWithNothingToTell",
         .files = {{"ZT310.bin", one_channel}},
         .arguments = {"list", "ZT310.bin"},
         .out = "1 216000 0\n"},
        {.name = "AFullStandardOutputFailsAList",
         .files = {{"ZT310.bin", one_channel}},
         .arguments = {"list", "ZT310.bin"},
         .output_path = "/dev/full",
         .err = "ztimage: standard output: write failed\n",
         .status = 2,
         .not_on = dos},
        {.name = "AFullStandardOutputFailsACheck",
         .files = {{"ZT310.prg", "1 433125 145000\n"}},
         .arguments = {"check", "ZT310.prg"},
         .output_path = "/dev/full",
         .err = "ztimage: standard output: write failed\n",
         .status = 2,
         .not_on = dos},
    };
    return cases;
}

// ztprog on ZT310.prg (`list`, where one is given, else as the directory holds it), answered 1:
// it must make `image`, which the runs after it then read.
test::ZtimageCase ztprog_makes(std::string image, std::string list = "")
{
    test::ZtimageCase run{.name = "ztprog makes ZT310.bin",
                          .program = test::Program::ztprog,
                          .input = "1\n",
                          .out = std::nullopt,
                          .made = {{"ZT310.bin", std::move(image)}}};
    if (!list.empty()) {
        run.files = {{"ZT310.prg", std::move(list)}};
    }
    return run;
}

// The case `name`: ztprog makes `image` of `list`, then the runs `then` read it.
test::ZtimageCase after_ztprog(std::string name, std::string list, std::string image,
                               std::vector<test::ZtimageCase> then)
{
    test::ZtimageCase made = ztprog_makes(std::move(image), std::move(list));
    made.name = std::move(name);
    made.then = std::move(then);
    return made;
}

// The round trip: every image of blank and well-formed slots, listed and programmed again, comes
// back byte for byte; the bundled examples' images too (the golden runs' images, the same bytes
// whichever model is answered).
std::vector<test::ZtimageCase> round_trips()
{
    std::vector<test::ZtimageCase> cases;
    std::mt19937 random(310870);
    for (int i = 0; i < 12; ++i) {
        const std::string image = test::random_image(random, i % 3 == 2);
        cases.push_back({.name = "ListGivesBackAWellFormedImageThroughZtprog_" + std::to_string(i),
                         .files = {{"image.bin", image}},
                         .arguments = {"list", "image.bin"},
                         .output_path = "ZT310.prg",
                         .then = {ztprog_makes(image)}});
    }
    for (const auto& [model, golden] :
         {std::pair{"ZT310", "example_zt310.bin"}, std::pair{"ZT870", "example_zt870.bin"}}) {
        const std::string image = test::read_file(fs::path(GOLDEN_DIR) / golden);
        const test::ZtimageCase list{.name = "list ZT310.bin into ZT310.prg",
                                     .arguments = {"list", "ZT310.bin"},
                                     .output_path = "ZT310.prg"};
        cases.push_back(
            after_ztprog(std::string("ListGivesBackTheImageOfTheExample") + model + "ThroughZtprog",
                         test::read_file(fs::path(EXAMPLES_DIR) / (std::string(model) + ".prg")),
                         image, {list, ztprog_makes(image)}));
    }
    // The last slot a list can name: its image is the longest, 32768 bytes, and list gives the
    // line from which ztprog makes it again.
    const std::string longest = test::slot_of(0, 1) + blank_slots(2046) + test::slot_of(262143, 0);
    const std::string listed = "1 216000 125\n2048 32983875 0\n";
    cases.push_back({.name = "ListsChannel2048AndZtprogMakesItsImageAgain",
                     .files = {{"image.bin", longest}},
                     .arguments = {"list", "image.bin"},
                     .out = listed,
                     .then = {ztprog_makes(longest, listed)}});
    return cases;
}

// check on lists: what ztprog will do with one, from a file and from standard input; a last entry
// longer than any buffer; the bundled examples; and where the list ends.
std::vector<test::ZtimageCase> checks()
{
    const std::string list = "1 433125 145000\n"
                             "2 216100 0\n"
                             "2 216000 -125\n"
                             "0 433125 145000\n"
                             "\n"
                             "18 433125 145000\n";
    const std::string diagnostics =
        ":2: note: the first value 216100 is not a whole number of steps of 125 from 216000; it "
        "is truncated to 216000\n"
        ":3: warning: channel 2 is given again; this entry replaces the one on line 2\n"
        ":3: warning: the second value -125 is -1 steps of 125, outside 0 to 262143; its block "
        "will read back as 7875\n"
        ":4: error: channel 0 has no slot; its record will not be stored\n"
        ":5: error: the list ends early at this blank line; 1 line after it will not be read\n";
    const auto told_of = [&](const std::string& name) {
        std::string told;
        for (std::size_t at = 0, next; at < diagnostics.size(); at = next) {
            next = diagnostics.find('\n', at) + 1;
            told += name + diagnostics.substr(at, next - at);
        }
        return told + "4 entries, 2 errors, 2 warnings\n";
    };
    std::vector<test::ZtimageCase> cases = {
        {.name = "CheckTellsWhatZtprogWillDoWithAList",
         .files = {{"new.prg", list}},
         .arguments = {"check", "new.prg"},
         .out = told_of("new.prg"),
         .status = 1},
        {.name = "CheckTellsWhatZtprogWillDoWithAListOnStandardInput",
         .files = {{"new.prg", list}},
         .arguments = {"check", "-"},
         .input = list,
         .out = told_of("<stdin>"),
         .status = 1},
    };
    // The last line longer than the reader's buffer, its third number running to the end of the
    // file: counted like a short one.
    for (const auto& [end, name] : {std::pair{"", ""}, std::pair{"\x1a", "_ThenAByte26"}}) {
        cases.push_back(
            {.name = std::string("CheckCountsALastEntryLongerThanTheBufferWithoutALineEnd") + name,
             .files = {{"long.prg",
                        "1 433125 145000\n2 433125 " + std::string(70000, ' ') + "145000" + end}},
             .arguments = {"check", "long.prg"},
             .out = "2 entries, 0 errors, 0 warnings\n"});
    }
    for (const auto& [model, count] : {std::pair{"ZT310", 40}, std::pair{"ZT870", 32}}) {
        const std::string example = std::string(model) + ".prg"; // named as a DOS run can
        cases.push_back({.name = std::string("CheckPassesTheBundledExample") + model,
                         .files = {{example, test::read_file(fs::path(EXAMPLES_DIR) / example)}},
                         .arguments = {"check", example},
                         .out = std::to_string(count) + " entries, 0 errors, 0 warnings\n"});
    }
    // How check tells the end of a list, as ztprog ends it: byte 26 padding counts for nothing,
    // text behind a byte 26 is an error on the byte 26's line, a last line that begins with a
    // channel drops it, and a list saved as UTF-16 or with a byte-order mark gets ztprog's own
    // advice; the status follows the worst finding.
    const std::vector<std::pair<std::string, test::ZtimageCase>> ends = {
        {"PaddingBehindAByte26",
         {.files = {{"L.prg", std::string("1 433125 145000\r\n\r\n\x1a\x1a\r\n\x1a")}},
          .out = "1 entry, 0 errors, 0 warnings\n"}},
        {"TextBehindAByte26AfterABlankLine",
         {.files = {{"L.prg", std::string("1 433125 145000\n\n\x1a x\n")}},
          .out = "L.prg:3: error: the list ends early at a byte 26 (Ctrl-Z); the rest of this line "
                 "will not be read\n1 entry, 1 error, 0 warnings\n",
          .status = 1}},
        {"ALastLineCutShort",
         {.files = {{"L.prg", "1 433125 145000\n2 5\n"}},
          .out = "L.prg:2: error: the list ends early at this line: fewer than three numbers; "
                 "channel 2 on it is not programmed\n1 entry, 1 error, 0 warnings\n",
          .status = 1}},
        {"ARemark",
         {.files = {{"L.prg", "1 433125 145000\n; the end\n"}},
          .out = "L.prg:2: note: the list ends at this line: not a number where one must begin\n"
                 "1 entry, 0 errors, 0 warnings\n"}},
        {"Utf16",
         {.files = {{"L.prg", std::string("\xFF\xFE"
                                          "1\0 \0",
                                          6)}},
          .out = "L.prg:1: warning: this line ends the list before its first entry: not a number "
                 "where one must begin\nL.prg:1: error: this list is saved as UTF-16 text, which "
                 "ztprog cannot read; save it as plain text (ANSI, or UTF-8 without a byte-order "
                 "mark)\n0 entries, 1 error, 1 warning\n",
          .status = 1}},
    };
    for (auto [name, run] : ends) {
        run.name = "CheckTellsTheEndOfAListAsZtprogEndsIt_" + name;
        run.arguments = {"check", "L.prg"};
        cases.push_back(std::move(run));
    }
    return cases;
}

// diff's line for each blank slot of the old image past the end of the new one, `first` to `last`.
std::string blank_to_absent(int first, int last)
{
    std::string lines;
    for (int channel = first; channel <= last; ++channel) {
        lines += "channel " + std::to_string(channel) + ": blank -> absent\n";
    }
    return lines;
}

// diff of two images that ztprog makes of two lists, of an image with a malformed slot, of a
// list, and of an image with itself.
test::ZtimageCase diff_of_ztprogs_images()
{
    const std::string old_image =
        test::slot_of(1737, 1160) + test::slot_of(0, 0) + test::slot_of(0, 0) + blank_slots(253);
    const std::string new_image = test::slot_of(1738, 1160) + blank_slots(1) + test::slot_of(0, 0) +
                                  test::slot_of(0, 0) + blank_slots(252) + test::slot_of(0, 0);
    test::ZtimageCase new_list =
        ztprog_makes(new_image, "1 433250 145000\n3 216000 0\n4 216000 0\n257 216000 0\n");
    return after_ztprog(
        "DiffNamesEveryChannelWhoseSlotDiffers", "1 433125 145000\n2 216000 0\n3 216000 0\n",
        old_image,
        {new_list,
         {.name = "diff old.bin new.bin",
          .files = {{"old.bin", old_image}, {"new.bin", new_image}},
          .arguments = {"diff", "old.bin", "new.bin"},
          .out = "channel 1: 433125 145000 -> 433250 145000\n"
                 "channel 2: 216000 0 -> blank\n"
                 "channel 4: blank -> 216000 0\n"
                 "channel 257: absent -> 216000 0\n"
                 "length: 4096 bytes -> 4112 bytes\n",
          .status = 1},
         {.name = "diff odd.bin -",
          .files = {{"odd.bin", test::block_of(0) + std::string(8, '\0') + blank_slots(255)}},
          .arguments = {"diff", "odd.bin", "-"},
          .input = old_image,
          .out = "channel 1: malformed (F0 F0 F0 F0 F0 FC F3 F0 00 00 00 00 00 00 00 00) -> "
                 "433125 145000\n"
                 "channel 2: blank -> 216000 0\n"
                 "channel 3: blank -> 216000 0\n",
          .status = 1},
         {.name = "diff ZT310.prg new.bin",
          .arguments = {"diff", "ZT310.prg", "new.bin"},
          .out = std::nullopt,
          .err = "ztimage: ZT310.prg: no slot is blank or well-formed; is this a channel image?\n",
          .status = 1},
         {.name = "diff new.bin new.bin", .arguments = {"diff", "new.bin", "new.bin"}}});
}

// A named pipe given for an image cannot be read twice, as a file is: diff holds it whole and
// says what it says of the same bytes in a file, whichever side the pipe is on.
test::ZtimageCase diff_through_a_pipe()
{
    const std::string old_image = test::slot_of(2, 3) + blank_slots(300);
    const std::string new_image = test::slot_of(4, 3) + blank_slots(255) + test::slot_of(1, 1);
    const std::string differences = "channel 1: 216250 375 -> 216500 375\n"
                                    "channel 257: blank -> 216125 125\n" +
                                    blank_to_absent(258, 301) +
                                    "length: 4816 bytes -> 4112 bytes\n";
    return {.name = "DiffReadsANamedPipeAsTheSameBytesInAFile",
            .files = {{"old.bin", old_image}, {"new.bin", new_image}},
            .arguments = {"diff", "old.bin", "new.bin"},
            .out = differences,
            .status = 1,
            .not_on = test::dos,
            .then = {{.name = "the old image through a pipe",
                      .pipes = {{"pipe.bin", old_image}},
                      .arguments = {"diff", "pipe.bin", "new.bin"},
                      .out = differences,
                      .status = 1},
                     {.name = "the new image through a pipe",
                      .pipes = {{"pipe.bin", new_image}},
                      .arguments = {"diff", "old.bin", "pipe.bin"},
                      .out = differences,
                      .status = 1}}};
}

// An image whose length is one more than a multiple of 16 ends in a slot of one byte: show and
// list name it malformed, and diff finds it absent from the image without that byte.
std::vector<test::ZtimageCase> last_slots_of_one_byte()
{
    const std::string gap(18, ' '); // between "malformed" and a malformed slot's bytes
    struct Odd {
        std::string image;
        std::string shown;    // the rows and the summary of show
        std::string listed;   // list's standard output
        std::string unlisted; // list's standard error
    };
    const std::vector<Odd> odds = {
        {test::slot_of(0, 1) + "\xF0",
         "      1       216000           125\n"
         "      2  malformed" +
             gap +
             "F0\n"
             "1 channel placed, 0 blank slots, 1 malformed slot, 17 bytes\n",
         "1 216000 125\n",
         "ztimage: odd.bin: channel 2: malformed slot, not listed: F0\n"
         "ztimage: odd.bin: the image is 17 bytes long, but ztprog makes 4096 bytes of this "
         "list\n"},
        {test::slot_of(0, 1) + blank_slots(255) + "\xF0",
         "      1       216000           125\n"
         "    257  malformed" +
             gap +
             "F0\n"
             "1 channel placed, 255 blank slots, 1 malformed slot, 4097 bytes\n",
         "1 216000 125\n",
         "ztimage: odd.bin: channel 257: malformed slot, not listed: F0\n"
         "ztimage: odd.bin: the image is 4097 bytes long, but ztprog makes 4096 bytes of this "
         "list\n"},
        {blank_slots(256) + test::slot_of(7, 0) + "\xF0",
         "    257       216875             0\n"
         "    258  malformed" +
             gap +
             "F0\n"
             "1 channel placed, 256 blank slots, 1 malformed slot, 4113 bytes\n",
         "257 216875 0\n",
         "ztimage: odd.bin: channel 258: malformed slot, not listed: F0\n"
         "ztimage: odd.bin: the image is 4113 bytes long, but ztprog makes 4112 bytes of this "
         "list\n"},
    };
    std::vector<test::ZtimageCase> cases;
    for (const Odd& odd : odds) {
        const std::size_t size = odd.image.size();
        const std::string last = std::to_string(size / 16 + 1);
        const std::string before = std::to_string(size - 1) + " bytes";
        const std::string after = std::to_string(size) + " bytes";
        cases.push_back(
            {.name = "ReadsALastSlotOfOneByte_" + std::to_string(size) + "Bytes",
             .files = {{"odd.bin", odd.image}, {"cut.bin", odd.image.substr(0, size - 1)}},
             .arguments = {"show", "odd.bin"},
             .out = "channel  first value  second value\n" + odd.shown,
             .status = 1,
             .then = {{.name = "list odd.bin",
                       .arguments = {"list", "odd.bin"},
                       .out = odd.listed,
                       .err = odd.unlisted,
                       .status = 1},
                      {.name = "diff cut.bin odd.bin",
                       .arguments = {"diff", "cut.bin", "odd.bin"},
                       .out = "channel " + last + ": absent -> malformed (F0)\nlength: " + before +
                              " -> " + after + "\n",
                       .status = 1},
                      {.name = "diff odd.bin cut.bin",
                       .arguments = {"diff", "odd.bin", "cut.bin"},
                       .out = "channel " + last + ": malformed (F0) -> absent\nlength: " + after +
                              " -> " + before + "\n",
                       .status = 1}}});
    }
    return cases;
}

// diff reads every slot past the end of the shorter image as absent, however many there are, and
// a slot cut short by the end of its file as malformed.
std::vector<test::ZtimageCase> diffs_of_every_length()
{
    const std::string image = test::slot_of(0, 1) + blank_slots(255); // 4096 bytes
    const std::string grown = image + test::slot_of(8, 9);            // channel 257 placed
    const std::string to_2048 = "channels 257-2047: absent -> blank\n";
    struct Pair {
        std::string name;
        std::string old_image;
        std::string new_image;
        std::string differences;
    };
    const std::vector<Pair> pairs = {
        {"TheLastSlotCutShort", grown, grown.substr(0, 4104),
         "channel 257: 217000 1125 -> malformed (F9 F0 F0 F0 F0 FC F3 F0)\n"
         "length: 4112 bytes -> 4104 bytes\n"},
        {"TheLastSlotCutToOneByte", grown, grown.substr(0, 4097),
         "channel 257: 217000 1125 -> malformed (F9)\nlength: 4112 bytes -> 4097 bytes\n"},
        {"OneSlotShorter", grown, image,
         "channel 257: 217000 1125 -> absent\nlength: 4112 bytes -> 4096 bytes\n"},
        {"ThreeSlotsLonger", image, image + blank_slots(2) + test::slot_of(8, 9),
         "channels 257-258: absent -> blank\n"
         "channel 259: absent -> 217000 1125\nlength: 4096 bytes -> 4144 bytes\n"},
        {"ThreeSlotsShorter", image + test::slot_of(8, 9) + blank_slots(1) + test::slot_of(0, 0),
         image,
         "channel 257: 217000 1125 -> absent\nchannel 258: blank -> absent\n"
         "channel 259: 216000 0 -> absent\nlength: 4144 bytes -> 4096 bytes\n"},
        {"GrownToChannel2048", image, image + blank_slots(1791) + test::slot_of(8, 9),
         to_2048 + "channel 2048: absent -> 217000 1125\nlength: 4096 bytes -> 32768 bytes\n"},
        {"HalfOfAnImage", image, image.substr(0, 2048),
         blank_to_absent(129, 256) + "length: 4096 bytes -> 2048 bytes\n"},
    };
    std::vector<test::ZtimageCase> cases;
    for (const Pair& pair : pairs) {
        cases.push_back({.name = "DiffComparesImagesOfEveryLength_" + pair.name,
                         .files = {{"old.bin", pair.old_image}, {"new.bin", pair.new_image}},
                         .arguments = {"diff", "old.bin", "new.bin"},
                         .out = pair.differences,
                         .status = 1});
    }
    return cases;
}

// The list and the image of a programmer's read-back: channel 1 placed, channel 2 at 216000 0.
const std::string two_channels = "1 433125 145000\n2 216000 0\n";
const std::string two_channels_image =
    test::slot_of(1737, 1160) + test::slot_of(0, 0) + blank_slots(254);

// diff ZT310.bin and a read-back, after ztprog made ZT310.bin of two_channels.
test::ZtimageCase read_back(std::string name, std::string readback, std::string out, int status)
{
    return after_ztprog(std::move(name), two_channels, two_channels_image,
                        {{.name = "diff ZT310.bin READBACK.bin",
                          .files = {{"READBACK.bin", std::move(readback)}},
                          .arguments = {"diff", "ZT310.bin", "READBACK.bin"},
                          .out = std::move(out),
                          .status = status}});
}

// A programmer reads back the whole chip: when every byte past the image is blank, one line
// says so in place of a line for each blank slot, and the images agree when the image's bytes
// do. Anything else past the end, or a read-back that is shorter, is a difference as before.
std::vector<test::ZtimageCase> read_backs_of_the_whole_chip()
{
    const std::string image = two_channels_image;
    std::string changed = image;
    changed[16] = '\xF1';
    const std::string name = "DiffTakesAReadBackOfTheWholeChip_";
    return {
        read_back(name + "8KiBBlankPastTheImage", image + blank_slots(256),
                  "READBACK.bin: 4096 bytes past the image's end, all blank (0xFF)\n", 0),
        read_back(name + "32KiBBlankPastTheImage", image + blank_slots(1792),
                  "READBACK.bin: 28672 bytes past the image's end, all blank (0xFF)\n", 0),
        read_back(name + "ASlotThatDiffersBlankPastTheImage", changed + blank_slots(256),
                  "channel 2: 216000 0 -> 216000 125\n"
                  "READBACK.bin: 4096 bytes past the image's end, all blank (0xFF)\n",
                  1),
        read_back(name + "ARecordPastTheImage", image + blank_slots(255) + test::slot_of(0, 0),
                  "channels 257-511: absent -> blank\n"
                  "channel 512: absent -> 216000 0\nlength: 4096 bytes -> 8192 bytes\n",
                  1),
        read_back(name + "ShorterThanTheImage", image.substr(0, 4080),
                  "channel 256: blank -> absent\nlength: 4096 bytes -> 4080 bytes\n", 1),
        // The read-back named as given; from standard input, as diagnostics name it.
        after_ztprog(name + "FromStandardInput", two_channels, image,
                     {{.name = "diff ZT310.bin -",
                       .arguments = {"diff", "ZT310.bin", "-"},
                       .input = image + blank_slots(256),
                       .out = "<stdin>: 4096 bytes past the image's end, all blank (0xFF)\n"}}),
        // The other way round, the image is longer: a difference.
        after_ztprog(name + "TheOtherWayRound", two_channels, image,
                     {{.name = "diff READBACK.bin ZT310.bin",
                       .files = {{"READBACK.bin", image + blank_slots(256)}},
                       .arguments = {"diff", "READBACK.bin", "ZT310.bin"},
                       .out = blank_to_absent(257, 512) + "length: 8192 bytes -> 4096 bytes\n",
                       .status = 1}}),
    };
}

// A whole-chip read-back with one stray byte far past the image: the blank slots on either side
// of it are one line each, so the one slot that matters stands out; a slot that differs inside
// the image keeps a line of its own.
std::vector<test::ZtimageCase> read_backs_with_a_stray_byte()
{
    const std::string fifteen_ff = " FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
    struct Stray {
        std::string name;
        std::size_t stray_at; // in the read-back of 32 KiB
        bool slot_2_changed;
        std::string out;
    };
    const std::vector<Stray> strays = {
        {"InChannel1257", 4096 + 1000 * 16, false,
         "channels 257-1256: absent -> blank\n"
         "channel 1257: absent -> malformed (00" +
             fifteen_ff +
             ")\n"
             "channels 1258-2048: absent -> blank\n"
             "length: 4096 bytes -> 32768 bytes\n"},
        {"InTheFirstSlotPastTheImage", 4096, true,
         "channel 2: 216000 0 -> 216000 125\n"
         "channel 257: absent -> malformed (00" +
             fifteen_ff +
             ")\n"
             "channels 258-2048: absent -> blank\n"
             "length: 4096 bytes -> 32768 bytes\n"},
        {"InTheLastByte", 32767, false,
         "channels 257-2047: absent -> blank\n"
         "channel 2048: absent -> malformed (" +
             fifteen_ff.substr(1) +
             " 00)\n"
             "length: 4096 bytes -> 32768 bytes\n"},
        {"InChannel258", 4096 + 16 + 5, false,
         "channel 257: absent -> blank\n"
         "channel 258: absent -> malformed (FF FF FF FF FF 00 FF FF FF FF FF FF FF FF FF FF)\n"
         "channels 259-2048: absent -> blank\n"
         "length: 4096 bytes -> 32768 bytes\n"},
    };
    std::vector<test::ZtimageCase> cases;
    for (const Stray& stray : strays) {
        std::string readback = two_channels_image + blank_slots(1792);
        readback[stray.stray_at] = '\0';
        if (stray.slot_2_changed) {
            readback[16] = '\xF1';
        }
        cases.push_back(read_back("DiffGivesAFewLinesForAReadBackWithOneStrayByte_" + stray.name,
                                  readback, stray.out, 1));
    }
    return cases;
}

// sum gives the figures a programmer shows, one a line, for a file and for standard input; the
// values are those of zlib's crc32() and a plain sum of the bytes (tests/sum_check.py holds them
// to Python's own on more images).
std::vector<test::ZtimageCase> sums()
{
    const std::string not_an_image =
        ": no slot is blank or well-formed; is this a channel image?\n";
    const std::string name = "SumGivesTheLengthTheSumAndTheCrc32_";
    return {
        {.name = name + "OfABlankImage",
         .files = {{"blank.bin", blank_slots(256)}},
         .arguments = {"sum", "blank.bin"},
         .out = "length: 4096 bytes\nsum: F000\ncrc32: F154670A\n"},
        {.name = name + "OfABlankImageOnStandardInput",
         .arguments = {"sum", "-"},
         .input = blank_slots(256),
         .out = "length: 4096 bytes\nsum: F000\ncrc32: F154670A\n"},
        {.name = name + "OfNoImage",
         .files = {{"check.bin", "123456789"}},
         .arguments = {"sum", "check.bin"},
         .out = "length: 9 bytes\nsum: 01DD\ncrc32: CBF43926\n",
         .err = "ztimage: check.bin" + not_an_image},
        {.name = name + "OfTheLongestNoImageOnStandardInput",
         .arguments = {"sum", "-"},
         .input = std::string(32768, '\0'),
         .out = "length: 32768 bytes\nsum: 0000\ncrc32: 011FFCA6\n",
         .err = "ztimage: <stdin>" + not_an_image},
        {.name = name + "RefusesAFileLongerThanAnyImage",
         .files = {{"huge.bin", blank_slots(2048) + "\xFF"}},
         .arguments = {"sum", "huge.bin"},
         .err = "ztimage: huge.bin: is longer than any image (32768 bytes)\n",
         .status = 2},
        {.name = name + "SaysAFileIsMissing",
         .arguments = {"sum", "missing.bin"},
         .err = "ztimage: missing.bin: cannot read: No such file or directory\n",
         .status = 2},
        {.name = name + "RefusesNoImage",
         .arguments = {"sum"},
         .err = "ztimage: sum takes one image file\n" + usage,
         .status = 2},
    };
}

// The words of one roff request line of a synopsis: `.B a b` joins its words with blanks,
// `.BR a b` (and the other two-font requests) runs them together; "\-" is a minus, quotes group.
std::string roff_words(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    const std::size_t space = line.find(' ');
    for (std::size_t i = space == std::string::npos ? line.size() : space + 1; i < line.size();
         ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            words.push_back(std::move(word));
            word.clear();
        } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
            word += '-';
            ++i;
        } else {
            word += c;
        }
    }
    words.push_back(std::move(word));
    const std::string request = line.substr(0, space);
    const std::string joint = request.size() == 2 ? " " : "";
    std::string text;
    for (const std::string& w : words) {
        text += (text.empty() ? "" : joint) + w;
    }
    return text;
}

// The synopsis of man/ztimage.1, one line per form of the command, in plain text.
std::vector<std::string> manual_synopsis()
{
    const std::string page = test::read_file(fs::path(MAN_DIR) / "ztimage.1");
    const std::size_t begin = page.find(".SH SYNOPSIS\n");
    const std::size_t end = page.find("\n.SH ", begin + 1);
    if (begin == std::string::npos) {
        return {}; // no synopsis: no help's usage is the same
    }
    std::vector<std::string> forms(1);
    std::size_t at = page.find('\n', begin) + 1;
    while (at < end) {
        const std::size_t lf = page.find('\n', at);
        const std::string line = page.substr(at, lf - at);
        at = lf + 1;
        if (line == ".br") {
            forms.emplace_back();
        } else {
            if (!forms.back().empty()) {
                forms.back() += ' ';
            }
            forms.back() += roff_words(line);
        }
    }
    return forms;
}

// The help's usage, one line for each form of the command.
std::string usage_of(const std::vector<std::string>& forms)
{
    std::string text;
    for (const std::string& form : forms) {
        text += (text.empty() ? "usage: " : "       ") + form + "\n";
    }
    return text;
}

// The help and the version go to standard output; the usage that the help ends with is the
// synopsis of the manual page, form for form.
std::vector<test::ZtimageCase> helps()
{
    std::vector<test::ZtimageCase> cases;
    for (const auto& [name, words] : {std::pair{"Help", std::vector<std::string>{"help"}},
                                      std::pair{"ListH", std::vector<std::string>{"list", "-h"}}}) {
        cases.push_back({.name = std::string("HelpAndVersionGoToStandardOutput_") + name,
                         .arguments = words,
                         .out = help_words + usage});
    }
    cases.push_back({.name = "HelpAndVersionGoToStandardOutput_Version",
                     .arguments = {"--version"},
                     .out = "ztimage " ZT_VERSION "\n"});
    cases.push_back({.name = "GivesTheSynopsisOfItsManualPage",
                     .arguments = {"--help"},
                     .out = help_words + usage_of(manual_synopsis())});
    return cases;
}

// The golden cases in tests/golden/ztimage (see tests/golden/README.md): each a folder of the
// input files, the arguments one a line, and the standard output, standard error and status the
// run must give, compared byte for byte.
std::vector<fs::path> golden_folders()
{
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(fs::path(GOLDEN_DIR) / "ztimage")) {
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

std::vector<test::ZtimageCase> golden_runs()
{
    std::vector<test::ZtimageCase> cases;
    for (const fs::path& kept : golden_folders()) {
        test::ZtimageCase run{.name = "Golden_" + kept.filename().string()};
        for (const auto& file : fs::directory_iterator(kept)) {
            run.files.emplace_back(file.path().filename().string(), test::read_file(file.path()));
        }
        const std::string args = test::read_file(kept / "args");
        for (std::size_t at = 0; at < args.size();) {
            const std::size_t lf = args.find('\n', at);
            run.arguments.push_back(args.substr(at, lf - at));
            at = lf + 1;
        }
        run.out = test::read_file(kept / "stdout");
        run.err = test::read_file(kept / "stderr");
        run.status = std::stoi(test::read_file(kept / "status"));
        cases.push_back(std::move(run));
    }
    return cases;
}

// Every case: the single runs, then the cases of more runs or of prepared files.
const std::vector<test::ZtimageCase>& every_case()
{
    static const std::vector<test::ZtimageCase> cases = [] {
        std::vector<test::ZtimageCase> all = ztimage_cases();
        for (auto group : {round_trips(), checks(), last_slots_of_one_byte(),
                           diffs_of_every_length(), read_backs_of_the_whole_chip(),
                           read_backs_with_a_stray_byte(), sums(), helps(), golden_runs()}) {
            std::move(group.begin(), group.end(), std::back_inserter(all));
        }
        all.push_back(diff_of_ztprogs_images());
        all.push_back(diff_through_a_pipe());
        return all;
    }();
    return cases;
}

class ZtimageRuns : public ::testing::TestWithParam<test::ZtimageCase> {};

TEST_P(ZtimageRuns, PrintsAndEndsAsTheCaseSays)
{
    test::expect_run(GetParam());
}

// A case is named by its own name.
std::string case_name(const ::testing::TestParamInfo<test::ZtimageCase>& run)
{
    return run.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ZtimageRuns, ::testing::ValuesIn(test::runs_here(every_case())),
                         case_name);

// Each golden case keeps its status as a number and a line end, and there are as many cases as
// tests/golden/README.md tells of.
TEST(ZtimageGolden, KeepsEachCaseWithItsStatus)
{
    const std::vector<fs::path> folders = golden_folders();
    for (const fs::path& kept : folders) {
        const std::string status = test::read_file(kept / "status");
        EXPECT_EQ(std::to_string(std::stoi(status)) + "\n", status) << kept.filename();
    }
    EXPECT_GE(folders.size(), 8u);
}

// The manual page's synopsis has a form for each way to run the command.
TEST(ZtimageManual, GivesSixFormsInItsSynopsis)
{
    EXPECT_EQ(manual_synopsis().size(), 6u);
}

} // namespace
} // namespace zt
