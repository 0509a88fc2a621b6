// The built ztimage, run as a user runs it, on images that the built ztprog makes.
#include "tests/image_samples.hpp"
#include "tests/program_runner.hpp"
#include "tests/test_support.hpp"
#include "tests/ztimage_case.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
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
        {.name = "HelpGivesEachCommandItsLine",
         .arguments = {"--help"},
         .out = "ztimage: show, list, check and compare ZT310 and ZT870 channel images and lists\n"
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
                "\n" +
                usage},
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

INSTANTIATE_TEST_SUITE_P(Cases, ZtimageRuns, ::testing::ValuesIn(test::runs_here(ztimage_cases())),
                         case_name);

class Ztimage : public ::testing::Test {
protected:
    test::ProgramResult run(std::vector<std::string> arguments, const std::string& input = "")
    {
        return test::run_program(
            {ZTIMAGE_PATH, std::move(arguments), dir_.path(), input, {}, {}, false});
    }
    // ztprog on ZT310.prg as it stands; gives the image it made.
    std::string program()
    {
        const auto result = test::run_program({ZTPROG_PATH, {}, dir_.path(), "1\n", {}, {}, false});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return read("ZT310.bin");
    }
    void write(const std::string& name, const std::string& bytes)
    {
        test::write_file(dir_ / name, bytes);
    }
    [[nodiscard]] std::string read(const std::string& name) const
    {
        return test::read_file(test::entry_named(dir_.path(), name));
    }

    test::ScratchDir dir_;
};

// The round trip: every image of blank and well-formed slots, listed and programmed again, comes
// back byte for byte; the bundled examples' images too.
TEST_F(Ztimage, ListGivesBackEveryWellFormedImageThroughZtprog)
{
    std::vector<std::string> images;
    std::mt19937 random(310870);
    for (int i = 0; i < 12; ++i) {
        images.push_back(test::random_image(random, i % 3 == 2));
    }
    for (const char* example : {"ZT310.prg", "ZT870.prg"}) {
        fs::copy_file(fs::path(EXAMPLES_DIR) / example, dir_ / "ZT310.prg",
                      fs::copy_options::overwrite_existing);
        images.push_back(program());
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        write("image.bin", images[i]);
        const auto listed = test::run_program(
            {ZTIMAGE_PATH, {"list", "image.bin"}, dir_.path(), {}, {}, dir_ / "ZT310.prg", false});
        ASSERT_EQ(listed.status, 0) << "image " << i << ": " << listed.err;
        EXPECT_EQ(listed.err, "");
        ASSERT_EQ(program(), images[i]) << "image " << i;
    }
}

TEST_F(Ztimage, CheckTellsWhatZtprogWillDoWithAList)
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
    std::string expected;
    for (const std::string name : {"new.prg", "<stdin>"}) {
        expected.clear();
        for (std::size_t at = 0, next; at < diagnostics.size(); at = next) {
            next = diagnostics.find('\n', at) + 1;
            expected += name + diagnostics.substr(at, next - at);
        }
        write("new.prg", list);
        const auto result = name == "<stdin>" ? run({"check", "-"}, list) : run({"check", name});
        EXPECT_EQ(result.out, expected + "4 entries, 2 errors, 2 warnings\n") << name;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 1);
    }
}

// The last line longer than the reader's buffer, its third number running to the end of the
// file: counted like a short one.
TEST_F(Ztimage, CheckCountsALastEntryLongerThanTheBufferWithoutALineEnd)
{
    for (const std::string end : {"", "\x1a"}) {
        write("long.prg", "1 433125 145000\n2 433125 " + std::string(70000, ' ') + "145000" + end);
        const auto result = run({"check", "long.prg"});
        EXPECT_EQ(result.out, "2 entries, 0 errors, 0 warnings\n") << test::hex(end);
        EXPECT_EQ(result.status, 0) << test::hex(end);
    }
}

TEST_F(Ztimage, CheckPassesTheBundledExamples)
{
    for (const auto& [example, count] : {std::pair{"ZT310.prg", 40}, std::pair{"ZT870.prg", 32}}) {
        fs::copy_file(fs::path(EXAMPLES_DIR) / example, dir_ / example); // named as a DOS run can
        const auto result = run({"check", example});
        EXPECT_EQ(result.out, std::to_string(count) + " entries, 0 errors, 0 warnings\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST_F(Ztimage, DiffNamesEveryChannelWhoseSlotDiffers)
{
    write("ZT310.prg", "1 433125 145000\n2 216000 0\n3 216000 0\n");
    write("old.bin", program());
    write("ZT310.prg", "1 433250 145000\n3 216000 0\n4 216000 0\n257 216000 0\n");
    write("new.bin", program());
    write("odd.bin", test::block_of(0) + std::string(8, '\0') + blank_slots(255));

    auto result = run({"diff", "old.bin", "new.bin"});
    EXPECT_EQ(result.out, "channel 1: 433125 145000 -> 433250 145000\n"
                          "channel 2: 216000 0 -> blank\n"
                          "channel 4: blank -> 216000 0\n"
                          "channel 257: absent -> 216000 0\n"
                          "length: 4096 bytes -> 4112 bytes\n");
    EXPECT_EQ(result.status, 1);

    result = run({"diff", "odd.bin", "-"}, read("old.bin"));
    EXPECT_EQ(result.out, "channel 1: malformed (F0 F0 F0 F0 F0 FC F3 F0 00 00 00 00 00 00 00 "
                          "00) -> 433125 145000\n"
                          "channel 2: blank -> 216000 0\n"
                          "channel 3: blank -> 216000 0\n");
    EXPECT_EQ(result.status, 1);

    result = run({"diff", "ZT310.prg", "new.bin"});
    EXPECT_EQ(result.err, test::error_lines("ztimage: ZT310.prg: no slot is blank or well-formed; "
                                            "is this a channel image?\n"));
    EXPECT_EQ(result.status, 1);

    result = run({"diff", "new.bin", "new.bin"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// A named pipe given for an image cannot be read twice, as a file is: diff holds it whole and
// says what it says of the same bytes in a file, whichever side the pipe is on.
TEST_F(Ztimage, DiffReadsANamedPipeAsTheSameBytesInAFile)
{
    const std::string old_image = test::slot_of(2, 3) + blank_slots(300);
    const std::string new_image = test::slot_of(4, 3) + blank_slots(255) + test::slot_of(1, 1);
    write("old.bin", old_image);
    write("new.bin", new_image);
    const auto from_files = run({"diff", "old.bin", "new.bin"});
    ASSERT_EQ(from_files.status, 1);
    for (const bool pipe_first : {true, false}) {
        const fs::path pipe = dir_ / "pipe.bin";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        std::thread writer([&] {
            const int fd = ::open(pipe.c_str(), O_WRONLY);
            const std::string& bytes = pipe_first ? old_image : new_image;
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            ::close(fd);
        });
        const auto result = pipe_first ? run({"diff", "pipe.bin", "new.bin"})
                                       : run({"diff", "old.bin", "pipe.bin"});
        // Should the pipe not have been opened, this lets the writer go.
        const int unblock = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        writer.join();
        ::close(unblock);
        fs::remove(pipe);
        EXPECT_EQ(result.out, from_files.out) << pipe_first;
        EXPECT_EQ(result.err, "") << pipe_first;
        EXPECT_EQ(result.status, 1) << pipe_first;
    }
}

// An image whose length is one more than a multiple of 16 ends in a slot of one byte: show and
// list name it malformed, and diff finds it absent from the image without that byte.
TEST_F(Ztimage, ReadsALastSlotOfOneByte)
{
    const std::string gap(18, ' '); // between "malformed" and a malformed slot's bytes
    struct Case {
        std::string image;
        std::string shown;    // the rows and the summary of show
        std::string listed;   // list's standard output
        std::string unlisted; // list's standard error
    };
    const std::vector<Case> cases = {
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
    for (const Case& c : cases) {
        const std::size_t size = c.image.size();
        SCOPED_TRACE(std::to_string(size) + " bytes");
        write("odd.bin", c.image);
        write("cut.bin", c.image.substr(0, size - 1));

        auto result = run({"show", "odd.bin"});
        EXPECT_EQ(result.out, "channel  first value  second value\n" + c.shown);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 1);

        result = run({"list", "odd.bin"});
        EXPECT_EQ(result.out, c.listed);
        EXPECT_EQ(result.err, test::error_lines(c.unlisted));
        EXPECT_EQ(result.status, 1);

        const std::string last = std::to_string(size / 16 + 1);
        const std::string before = std::to_string(size - 1) + " bytes";
        const std::string after = std::to_string(size) + " bytes";
        result = run({"diff", "cut.bin", "odd.bin"});
        EXPECT_EQ(result.out, "channel " + last + ": absent -> malformed (F0)\nlength: " + before +
                                  " -> " + after + "\n");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 1);
        result = run({"diff", "odd.bin", "cut.bin"});
        EXPECT_EQ(result.out, "channel " + last + ": malformed (F0) -> absent\nlength: " + after +
                                  " -> " + before + "\n");
        EXPECT_EQ(result.status, 1);
    }
}

// diff reads every slot past the end of the shorter image as absent, however many there are, and
// a slot cut short by the end of its file as malformed.
TEST_F(Ztimage, DiffComparesImagesOfEveryLength)
{
    const std::string image = test::slot_of(0, 1) + blank_slots(255); // 4096 bytes
    const std::string grown = image + test::slot_of(8, 9);            // channel 257 placed
    struct Case {
        std::string name;
        std::string old_image;
        std::string new_image;
        std::string differences;
    };
    const std::string to_2048 = "channels 257-2047: absent -> blank\n";
    const std::vector<Case> cases = {
        {"the last slot cut short", grown, grown.substr(0, 4104),
         "channel 257: 217000 1125 -> malformed (F9 F0 F0 F0 F0 FC F3 F0)\n"
         "length: 4112 bytes -> 4104 bytes\n"},
        {"the last slot cut to one byte", grown, grown.substr(0, 4097),
         "channel 257: 217000 1125 -> malformed (F9)\nlength: 4112 bytes -> 4097 bytes\n"},
        {"one slot shorter", grown, image,
         "channel 257: 217000 1125 -> absent\nlength: 4112 bytes -> 4096 bytes\n"},
        {"three slots longer", image, image + blank_slots(2) + test::slot_of(8, 9),
         "channels 257-258: absent -> blank\n"
         "channel 259: absent -> 217000 1125\nlength: 4096 bytes -> 4144 bytes\n"},
        {"three slots shorter", image + test::slot_of(8, 9) + blank_slots(1) + test::slot_of(0, 0),
         image,
         "channel 257: 217000 1125 -> absent\nchannel 258: blank -> absent\n"
         "channel 259: 216000 0 -> absent\nlength: 4144 bytes -> 4096 bytes\n"},
        {"grown to channel 2048", image, image + blank_slots(1791) + test::slot_of(8, 9),
         to_2048 + "channel 2048: absent -> 217000 1125\nlength: 4096 bytes -> 32768 bytes\n"},
        {"half of an image", image, image.substr(0, 2048),
         [] {
             std::string lines;
             for (int channel = 129; channel <= 256; ++channel) {
                 lines += "channel " + std::to_string(channel) + ": blank -> absent\n";
             }
             return lines + "length: 4096 bytes -> 2048 bytes\n";
         }()},
    };
    for (const Case& c : cases) {
        write("old.bin", c.old_image);
        write("new.bin", c.new_image);
        const auto result = run({"diff", "old.bin", "new.bin"});
        EXPECT_EQ(result.out, c.differences) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
    }
}

// The golden cases in tests/golden/ztimage (see tests/golden/README.md): each a folder of the
// input files, the arguments one a line, and the standard output, standard error and status the
// run must give, compared byte for byte.
TEST(ZtimageGolden, GivesTheOutputsKeptForEachCase)
{
    std::size_t cases = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(GOLDEN_DIR) / "ztimage")) {
        if (!entry.is_directory()) {
            continue;
        }
        const fs::path& kept = entry.path();
        SCOPED_TRACE(kept.filename().string());
        test::ScratchDir dir;
        for (const auto& file : fs::directory_iterator(kept)) {
            fs::copy_file(file.path(), dir / file.path().filename().string());
        }
        std::vector<std::string> arguments;
        const std::string args = test::read_file(kept / "args");
        for (std::size_t at = 0; at < args.size();) {
            const std::size_t lf = args.find('\n', at);
            arguments.push_back(args.substr(at, lf - at));
            at = lf + 1;
        }
        const auto result =
            test::run_program({ZTIMAGE_PATH, arguments, dir.path(), "", {}, {}, false});
        EXPECT_EQ(result.out, test::read_file(kept / "stdout"));
        EXPECT_EQ(result.err, test::error_lines(test::read_file(kept / "stderr")));
        EXPECT_EQ(std::to_string(result.status) + "\n", test::read_file(kept / "status"));
        ++cases;
    }
    EXPECT_GE(cases, 8u);
}

// A programmer reads back the whole chip: when every byte past the image is blank, one line
// says so in place of a line for each blank slot, and the images agree when the image's bytes
// do. Anything else past the end, or a read-back that is shorter, is a difference as before.
TEST_F(Ztimage, DiffTakesAReadBackOfTheWholeChip)
{
    write("ZT310.prg", "1 433125 145000\n2 216000 0\n");
    const std::string image = program();
    std::string changed = image;
    changed[16] = '\xF1';
    struct Case {
        std::string name;
        std::string readback;
        std::string out;
        int status;
    };
    const std::vector<Case> cases = {
        {"8 KiB, blank past the image", image + blank_slots(256),
         "READBACK.bin: 4096 bytes past the image's end, all blank (0xFF)\n", 0},
        {"32 KiB, blank past the image", image + blank_slots(1792),
         "READBACK.bin: 28672 bytes past the image's end, all blank (0xFF)\n", 0},
        {"a slot that differs, blank past the image", changed + blank_slots(256),
         "channel 2: 216000 0 -> 216000 125\n"
         "READBACK.bin: 4096 bytes past the image's end, all blank (0xFF)\n",
         1},
        {"a record past the image", image + blank_slots(255) + test::slot_of(0, 0),
         "channels 257-511: absent -> blank\n"
         "channel 512: absent -> 216000 0\nlength: 4096 bytes -> 8192 bytes\n",
         1},
        {"shorter than the image", image.substr(0, 4080),
         "channel 256: blank -> absent\nlength: 4096 bytes -> 4080 bytes\n", 1},
    };
    write("ZT310.bin", image);
    for (const Case& c : cases) {
        write("READBACK.bin", c.readback);
        const auto result = run({"diff", "ZT310.bin", "READBACK.bin"});
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
    }
    // The read-back named as given; from standard input, as diagnostics name it.
    const auto from_input = run({"diff", "ZT310.bin", "-"}, image + blank_slots(256));
    EXPECT_EQ(from_input.out, "<stdin>: 4096 bytes past the image's end, all blank (0xFF)\n");
    EXPECT_EQ(from_input.status, 0);
    // The other way round, the image is longer: a difference.
    write("READBACK.bin", image + blank_slots(256));
    const auto reversed = run({"diff", "READBACK.bin", "ZT310.bin"});
    EXPECT_EQ(reversed.status, 1);
    EXPECT_TRUE(reversed.out.ends_with("length: 8192 bytes -> 4096 bytes\n")) << reversed.out;
}

// The last slot a list can name: its image is the longest, 32768 bytes, and list gives the line
// from which ztprog makes it again.
TEST_F(Ztimage, ListsChannel2048AndZtprogMakesItsImageAgain)
{
    const std::string image = test::slot_of(0, 1) + blank_slots(2046) + test::slot_of(262143, 0);
    write("image.bin", image);
    const auto listed = run({"list", "image.bin"});
    EXPECT_EQ(listed.out, "1 216000 125\n2048 32983875 0\n");
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.status, 0);

    write("ZT310.prg", listed.out);
    const std::string made = program();
    EXPECT_EQ(made.size(), 32768u);
    EXPECT_EQ(made, image);
}

TEST_F(Ztimage, HelpAndVersionGoToStandardOutput)
{
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--help"}, {"help"}, {"list", "-h"}}) {
        const auto result = run(words);
        EXPECT_TRUE(result.out.starts_with("ztimage: show, list, check and compare")) << result.out;
        EXPECT_TRUE(result.out.ends_with("\n" + usage)) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
    const auto result = run({"--version"});
    EXPECT_EQ(result.out, "ztimage " ZT_VERSION "\n");
    EXPECT_EQ(result.status, 0);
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
    EXPECT_NE(begin, std::string::npos);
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

// The usage that the program prints is the synopsis of its manual page, form for form.
TEST_F(Ztimage, GivesTheSynopsisOfItsManualPage)
{
    std::vector<std::string> usage_forms;
    const auto result = run({"--help"});
    const std::string text = result.out.substr(result.out.find("usage: "));
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        std::string line = text.substr(at, lf - at);
        at = lf + 1;
        line.erase(0, line.find("ztimage"));
        usage_forms.push_back(line);
    }
    EXPECT_EQ(usage_forms, manual_synopsis());
    EXPECT_EQ(usage_forms.size(), 6u);
}

// A whole-chip read-back with one stray byte far past the image: the blank slots on either side
// of it are one line each, so the one slot that matters stands out; a slot that differs inside
// the image keeps a line of its own.
TEST_F(Ztimage, DiffGivesAFewLinesForAReadBackWithOneStrayByte)
{
    write("ZT310.prg", "1 433125 145000\n2 216000 0\n");
    const std::string image = program();
    write("ZT310.bin", image);
    const std::string fifteen_ff = " FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
    struct Case {
        std::string name;
        std::size_t stray_at; // in the read-back of 32 KiB
        bool slot_2_changed;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"in channel 1257", 4096 + 1000 * 16, false,
         "channels 257-1256: absent -> blank\n"
         "channel 1257: absent -> malformed (00" +
             fifteen_ff +
             ")\n"
             "channels 1258-2048: absent -> blank\n"
             "length: 4096 bytes -> 32768 bytes\n"},
        {"in the first slot past the image", 4096, true,
         "channel 2: 216000 0 -> 216000 125\n"
         "channel 257: absent -> malformed (00" +
             fifteen_ff +
             ")\n"
             "channels 258-2048: absent -> blank\n"
             "length: 4096 bytes -> 32768 bytes\n"},
        {"in the last byte", 32767, false,
         "channels 257-2047: absent -> blank\n"
         "channel 2048: absent -> malformed (" +
             fifteen_ff.substr(1) +
             " 00)\n"
             "length: 4096 bytes -> 32768 bytes\n"},
        {"in channel 258", 4096 + 16 + 5, false,
         "channel 257: absent -> blank\n"
         "channel 258: absent -> malformed (FF FF FF FF FF 00 FF FF FF FF FF FF FF FF FF FF)\n"
         "channels 259-2048: absent -> blank\n"
         "length: 4096 bytes -> 32768 bytes\n"},
    };
    for (const Case& c : cases) {
        std::string readback = image + blank_slots(1792);
        readback[c.stray_at] = '\0';
        if (c.slot_2_changed) {
            readback[16] = '\xF1';
        }
        write("READBACK.bin", readback);
        const auto result = run({"diff", "ZT310.bin", "READBACK.bin"});
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
    }
}

// sum gives the figures a programmer shows, one a line, for a file and for standard input; the
// values are those of zlib's crc32() and a plain sum of the bytes (tests/sum_check.py holds them
// to Python's own on more images).
TEST_F(Ztimage, SumGivesTheLengthTheSumAndTheCrc32)
{
    write("blank.bin", blank_slots(256));
    write("check.bin", "123456789");
    write("huge.bin", blank_slots(2048) + "\xFF");
    struct Case {
        std::vector<std::string> words;
        std::string input;
        std::string out;
        std::string err;
        int status;
    };
    const std::string not_an_image =
        ": no slot is blank or well-formed; is this a channel image?\n";
    const std::vector<Case> cases = {
        {{"sum", "blank.bin"}, "", "length: 4096 bytes\nsum: F000\ncrc32: F154670A\n", "", 0},
        {{"sum", "-"}, blank_slots(256), "length: 4096 bytes\nsum: F000\ncrc32: F154670A\n", "", 0},
        {{"sum", "check.bin"},
         "",
         "length: 9 bytes\nsum: 01DD\ncrc32: CBF43926\n",
         "ztimage: check.bin" + not_an_image,
         0},
        {{"sum", "-"},
         std::string(32768, '\0'),
         "length: 32768 bytes\nsum: 0000\ncrc32: 011FFCA6\n",
         "ztimage: <stdin>" + not_an_image,
         0},
        {{"sum", "huge.bin"},
         "",
         "",
         "ztimage: huge.bin: is longer than any image (32768 bytes)\n",
         2},
        {{"sum", "missing.bin"},
         "",
         "",
         "ztimage: missing.bin: cannot read: No such file or directory\n",
         2},
        {{"sum"}, "", "", "ztimage: sum takes one image file\n" + usage, 2},
    };
    for (const Case& c : cases) {
        const auto result = run(c.words, c.input);
        const std::string where = c.words.size() > 1 ? c.words[1] : c.words[0];
        EXPECT_EQ(result.out, c.out) << where;
        EXPECT_EQ(result.err, test::error_lines(c.err)) << where;
        EXPECT_EQ(result.status, c.status) << where;
    }
}

// How check tells the end of a list, as ztprog ends it: nothing behind a byte 26 counts, a last
// line that begins with a channel drops it, and a list saved as UTF-16 or with a byte-order mark
// gets ztprog's own advice; the status follows the worst finding.
TEST_F(Ztimage, CheckTellsTheEndOfAListAsZtprogEndsIt)
{
    struct Case {
        std::string list;
        std::string out;
        int status;
    };
    const std::vector<Case> cases = {
        {std::string("1 433125 145000\n\n\x1a x\n"), "1 entry, 0 errors, 0 warnings\n", 0},
        {"1 433125 145000\n2 5\n",
         "L.prg:2: error: the list ends early at this line: fewer than three numbers; channel 2 on "
         "it is not programmed\n1 entry, 1 error, 0 warnings\n",
         1},
        {"1 433125 145000\n; the end\n",
         "L.prg:2: note: the list ends at this line: not a number where one must begin\n"
         "1 entry, 0 errors, 0 warnings\n",
         0},
        {std::string("\xFF\xFE"
                     "1\0 \0",
                     6),
         "L.prg:1: warning: this line ends the list before its first entry: not a number where "
         "one must begin\nL.prg:1: error: this list is saved as UTF-16 text, which ztprog cannot "
         "read; save it as plain text (ANSI, or UTF-8 without a byte-order mark)\n"
         "0 entries, 1 error, 1 warning\n",
         1},
    };
    for (const Case& c : cases) {
        write("L.prg", c.list);
        const auto result = run({"check", "L.prg"});
        EXPECT_EQ(result.out, c.out) << test::hex(c.list);
        EXPECT_EQ(result.err, "") << test::hex(c.list);
        EXPECT_EQ(result.status, c.status) << test::hex(c.list);
    }
}

} // namespace
} // namespace zt
