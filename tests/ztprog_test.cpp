// The built ztprog, run as a user runs it: in a directory of its own, answers on standard input.
// These cases hold on every system; each build checks the console text with its own line ends.
// A case with a plain LF in its answer or lists runs again with CR LF there, and must end the
// same.
#include "tests/test_support.hpp"
#include "tests/ztprog_case.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zt::test {
namespace {

namespace fs = std::filesystem;

const std::string no_model = "\nNo model selected.\n";

// A case of the answers alone: both lists are empty, so a selected model gives a blank image
// and a count of 0. `model` is empty when no model is selected. Named after the answer's bytes.
ZtprogCase answer_case(const std::string& input, int prompt_count, const std::string& model)
{
    std::string name = "Answer_";
    for (const char c : input) {
        name += c == '\r' ? "Cr" : c == '\n' ? "Lf" : c == '\x1a' ? "CtrlZ" : std::string(1, c);
    }
    if (input.empty()) {
        name += "Nothing";
    }
    ZtprogCase answer{.name = name,
                      .before = {file("ZT310.prg", ""), file("ZT870.prg", "")},
                      .input = input,
                      .out = prompts(prompt_count) + (model.empty() ? no_model : report(model, 0)),
                      .status = model.empty() ? 1 : 0};
    if (!model.empty()) {
        answer.made = {file(model + ".bin", blank_image)};
    }
    return answer;
}

// A list of three entries, one with a remark, channel 1 given twice, answered by `input`.
ZtprogCase three_entries_case(std::string name, std::string input, int prompt_count)
{
    return {
        .name = std::move(name),
        .before = {file("ZT310.prg", "1 216125 10780125\n5 433125 145000 the local repeater\n"
                                     "1 216000 0\n")},
        .input = std::move(input),
        .out = prompts(prompt_count) + echo(record_216125_10780125) + echo(record_433125_145000) +
               echo(record_216000_0) + report("ZT310", 3),
        .made = {file("ZT310.bin", image_with({{1, record_216000_0}, {5, record_433125_145000}}))}};
}

// Forty thousand entries: the count is the true one, and none of the output is lost or
// repeated, where block writes grow on their way out (CR LF on Windows).
ZtprogCase long_list_case()
{
    std::string list;
    std::string echoes;
    for (int i = 0; i < 40000; ++i) {
        list += std::to_string(i % 256 + 1) + " 433125 145000\n";
        echoes += echo(record_433125_145000);
    }
    std::string image;
    for (int i = 0; i < 256; ++i) {
        image += record_bytes(record_433125_145000);
    }
    return {.name = "ShowsTheTrueCountOfALongListAndWritesItWhole",
            .before = {file("ZT310.prg", list)},
            .input = "1\n",
            .out = prompts(1) + echoes + report("ZT310", 40000),
            .made = {file("ZT310.bin", image)}};
}

// How a list ends: early, at a line that is no entry with text on it or behind it, which
// standard error names after any channel warning; at a byte 26 with text behind it, when it did
// not end early before, which standard error names by the byte 26's line; or simply, which
// nothing names. Standard output, the image and the status are the same either way.
struct EndCase {
    std::string name;
    std::string list;  // after the entry "1 216000 0" on line 1, unless it begins with '!'
    bool entry = true; // the list begins with the entry
    std::uint64_t early_end_line = 0;
    std::string warnings{};     // the channel warnings before it
    std::string advice{};       // the line after it, for a list saved as ztprog cannot read it
    std::uint64_t cut_line = 0; // the line of a byte 26 with text behind it
};

// What ztprog says after the early end of a list saved as UTF-16 or with a byte-order mark.
std::string utf16_advice(std::string_view list_name)
{
    return std::string(list_name) +
           ": this list is saved as UTF-16 text, which ztprog cannot read; save it as plain text "
           "(ANSI, or UTF-8 without a byte-order mark)\n";
}

std::string mark_advice(std::string_view list_name)
{
    return std::string(list_name) +
           ": this list begins with a byte-order mark, which ztprog cannot read; save it without "
           "one (ANSI, or UTF-8 without a byte-order mark)\n";
}

// `text` as UTF-16, little-endian or big-endian, as Notepad saves "Unicode".
std::string utf16(std::string_view text, bool big_endian)
{
    std::string bytes;
    for (const char c : text) {
        bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return bytes;
}

std::vector<ZtprogCase> end_cases()
{
    const std::vector<EndCase> table = {
        {"EndsEarlyAtAHeading", "channel first second\n1 216000 0\n", false, 1},
        {"EndsEarlyAtAHeadingAlone", "channel first second\n", false, 1},
        {"EndsEarlyAtABlankFirstLine", "\n1 216000 0\n", false, 1},
        {"EndsEarlyAtABlankLineBetweenTwoGroups", "\n2 216125 125\n", true, 2},
        {"EndsEarlyAtBlankLinesWithTextFarBehind", "\n \t\n\n; more\n", true, 2},
        {"EndsEarlyAtALineOfTwoNumbers", "2 216125\n", true, 2},
        {"EndsEarlyAtASignWithoutADigit", "- 2 216125 125\n", true, 2},
        {"EndsEarlyAtALineCutByAByte26", "2 216125\x1a 125\n", true, 2},
        {"EndsEarlyAfterAChannelWarning", "0 216000 0\n; more\n", true, 3,
         "ZT310.bin: channel 0 has no slot; its record was not stored\n"},
        {"EndsQuietlyAtBlankLinesAfterTheLastEntry", "\n \t\n\n", true, 0},
        {"EndsAtAByte26BeforeTextAfterBlankLines",
         "\n\n\x1a"
         "2 216125 125\n",
         true, 0, "", "", 4},
        {"EndsAtAByte26BeforeTextAfterTheLastEntry", "\x1a; the rest\n", true, 0, "", "", 2},
        // Two lists joined as by copy /b A.PRG+B.PRG, the first ending in its byte 26.
        {"EndsAtAByte26BeforeASecondListJoinedToIt",
         "\x1a"
         "1 216250 250\r\n2 216250 250\r\n\x1a",
         true, 0, "", "", 2},
        {"EndsQuietlyAtAByte26PaddedWithBytes26AndLineEnds",
         "\x1a\x1a\r\n \t\x1a"
         "\x1a",
         true, 0},
        {"EndsQuietlyAtAByte26AfterBlankLinesPaddedWithBytes26", "\r\n \x1a\r\n\x1a", true, 0},
        {"EndsEarlyAtABlankLineWithTextBeforeAByte26AndMoreBehindIt",
         "\n; more\n\x1a"
         "2 216125 125\n",
         true, 2},
        {"EndsEarlyAtAHeadingCutByAByte26WithTextBehindIt", "; more\x1a 2 216125 125\n", true, 2},
        {"EndsQuietlyAtTheEndOfTheFile", "", true, 0},
        {"SaysOfAUtf16LittleEndianListHowToSaveIt", "\xFF\xFE" + utf16("1 216000 0\r\n", false),
         false, 1, "", utf16_advice("ZT310.prg")},
        {"SaysOfAUtf16BigEndianListHowToSaveIt", "\xFE\xFF" + utf16("1 216000 0\r\n", true), false,
         1, "", utf16_advice("ZT310.prg")},
        {"SaysOfAUtf16ListWithoutAMarkHowToSaveIt", utf16("1 216000 0\r\n", false), false, 1, "",
         utf16_advice("ZT310.prg")},
        {"SaysOfAListWithAByteOrderMarkHowToSaveIt",
         "\xEF\xBB\xBF"
         "1 216000 0\n",
         false, 1, "", mark_advice("ZT310.prg")},
        {"SaysNothingOfAByteOrderMarkLaterOnTheFirstLine",
         "X\xEF\xBB\xBF"
         "1 216000 0\n",
         false, 1},
        {"SaysNothingOfAUtf16SecondLine", "\xFF\xFE" + utf16("2 216000 0\r\n", false), true, 2},
    };
    std::vector<ZtprogCase> cases;
    for (const EndCase& c : table) {
        const bool channel_0 = !c.warnings.empty();
        std::string out = prompts(1);
        if (c.entry) {
            out += echo(record_216000_0);
        }
        if (channel_0) {
            out += echo(record_216000_0);
        }
        out += report("ZT310", (c.entry ? 1u : 0u) + (channel_0 ? 1u : 0u));
        cases.push_back(
            {.name = c.name,
             .before = {file("ZT310.prg", (c.entry ? "1 216000 0\n" : "") + c.list)},
             .input = "1\n",
             .out = out,
             .err = c.warnings +
                    (c.early_end_line == 0 ? "" : early_end("ZT310.prg", c.early_end_line)) +
                    (c.cut_line == 0 ? "" : cut_at_ctrl_z("ZT310.prg", c.cut_line)) + c.advice,
             .made = {
                 file("ZT310.bin", c.entry ? image_with({{1, record_216000_0}}) : blank_image)}});
    }
    return cases;
}

std::vector<ZtprogCase> cases_as_written()
{
    std::vector<ZtprogCase> cases{
        three_entries_case("ProgramsAListEchoingEveryRecordAndReportingTheCount", "1\n", 1),
        three_entries_case("ProgramsTheListAfterAnswersThatSelectNoModel", "0\r\n3\n1\n", 3),

        {.name = "AsksAgainUntilTheAnswerIsOneOrTwoAndIgnoresArguments",
         .before = {file("ZT870.prg", "")},
         .input = "0\n3\nabc\n\n-2\n +02 and more\n",
         .arguments = {"--help", "ZT310"},
         .out = prompts(6) + report("ZT870", 0),
         .made = {file("ZT870.bin", blank_image)}},

        {.name = "TakesALastAnswerAndALastEntryWithoutALineEnd",
         .before = {file("ZT310.prg", "2 216000 0")},
         .input = "1",
         .out = prompts(1) + echo(record_216000_0) + report("ZT310", 1),
         .made = {file("ZT310.bin", image_with({{2, record_216000_0}}))}},

        // The last line longer than the reader's buffer, its third number running to the end
        // of the file, and to a byte 26.
        {.name = "TakesALastEntryLongerThanTheBufferWithoutALineEnd",
         .before = {file("ZT310.prg",
                         "1 216125 10780125\n2 216000 " + std::string(70000, ' ') + "0")},
         .input = "1\n",
         .out =
             prompts(1) + echo(record_216125_10780125) + echo(record_216000_0) + report("ZT310", 2),
         .made = {file("ZT310.bin",
                       image_with({{1, record_216125_10780125}, {2, record_216000_0}}))}},
        {.name = "TakesALastEntryLongerThanTheBufferEndedByAByte26",
         .before = {file("ZT310.prg", "2 216000 " + std::string(70000, '0') +
                                          "0\x1a"
                                          "3 216000 0\n")},
         .input = "1\n",
         .out = prompts(1) + echo(record_216000_0) + report("ZT310", 1),
         .err = cut_at_ctrl_z("ZT310.prg", 1),
         .made = {file("ZT310.bin", image_with({{2, record_216000_0}}))}},

        {.name = "EndsWithoutAFileWhenStandardInputIsClosed",
         .input_closed = true,
         .out = prompts(1) + no_model,
         .status = 1},

        {.name = "AListThatCannotBeOpenedLeavesABlankImageInPlaceOfTheOldOne",
         .before = {file("ZT310.bin", std::string(9000, 'x'))},
         .input = "1\n",
         .out = prompts(1) + "Error opening file: ZT310.prg\n",
         .err = "ZT310.prg: cannot open: No such file or directory\n",
         .status = 1,
         .made = {file("ZT310.bin", blank_image)}},

        {.name = "AListThatIsADirectoryLeavesABlankImage",
         .before = {directory("ZT870.prg")},
         .input = "2\n",
         .out = prompts(1) + "Error opening file: ZT870.prg\n",
         .err = "ZT870.prg: cannot open: Is a directory\n",
         .status = 1,
         .made = {file("ZT870.bin", blank_image)}},

        {.name = "AnImageThatCannotBeWrittenIsReportedInsteadOfSuccess",
         .before = {file("ZT310.prg", "1 216000 0\n2 216125 125\n"), directory("ZT310.bin")},
         .input = "1\n",
         .out = prompts(1) + echo(record_216000_0) + echo(record_216125_125) +
                "Error writing file: ZT310.bin\n",
         .err = "ZT310.bin: cannot write: Is a directory\n",
         .status = 1},

        {.name = "WithNeitherListNorImageBothAreNamed",
         .before = {directory("ZT310.bin")},
         .input = "1\n",
         .out = prompts(1) + "Error opening file: ZT310.prg\nError writing file: ZT310.bin\n",
         .err = "ZT310.prg: cannot open: No such file or directory\n"
                "ZT310.bin: cannot write: Is a directory\n",
         .status = 1},

        {.name = "ChannelsWithoutASlotAreEchoedAndCountedButNotStored",
         .before = {file("ZT310.prg",
                         "3 216000 0\n0 216125 125\n-5 216125 125\n2049 216125 125\n")},
         .input = "1\n",
         .out = prompts(1) + echo(record_216000_0) + echo(record_216125_125) +
                echo(record_216125_125) + echo(record_216125_125) + report("ZT310", 4),
         .err = "ZT310.bin: channel 0 has no slot; its record was not stored\n"
                "ZT310.bin: channel -5 has no slot; its record was not stored\n"
                "ZT310.bin: channel 2049 has no slot; its record was not stored\n",
         .made = {file("ZT310.bin", image_with({{3, record_216000_0}}))}},

        {.name = "ChannelsPast256LengthenTheImage",
         .before = {file("ZT310.prg", "300 216000 0\n2048 216125 125\n1 216000 0\n")},
         .input = "1\n",
         .out = prompts(1) + echo(record_216000_0) + echo(record_216125_125) +
                echo(record_216000_0) + report("ZT310", 3),
         .made = {file(
             "ZT310.bin",
             image_with({{1, record_216000_0}, {300, record_216000_0}, {2048, record_216125_125}},
                        32768))}},

        {.name = "SaysOfAUtf16ListHowToSaveItByTheListsOwnName",
         .before = {file("ZT870.prg", "\xFF\xFE" + utf16("1 216000 0\r\n", false))},
         .input = "2\n",
         .out = prompts(1) + report("ZT870", 0),
         .err = early_end("ZT870.prg", 1) + utf16_advice("ZT870.prg"),
         .made = {file("ZT870.bin", blank_image)}},

        {.name = "ReadsCrLfListsLongRemarksAndStopsAtTheFirstNonEntry",
         .before = {file("ZT870.prg", "1 216000 0\r\n2 216125 125 " + std::string(500, '#') +
                                          " 3 4 5\r\n3 216250 250\r\n; the rest is not read\r\n"
                                          "4 216000 0\r\n")},
         .input = "2\r\n",
         .out = prompts(1) + echo(record_216000_0) + echo(record_216125_125) +
                echo(record_216250_250) + report("ZT870", 3),
         .err = early_end("ZT870.prg", 4),
         .made = {file(
             "ZT870.bin",
             image_with({{1, record_216000_0}, {2, record_216125_125}, {3, record_216250_250}}))}},

        {.name = "ReadsAListWithCrLfLfACrInsideANumberAndAByte26",
         .before = {file("ZT870.prg", "1 216000 0\r\n2 216125 125\n3 216250 2\r50\r\n"
                                      "4 433125 145000\x1a"
                                      "5 216000 0\r\n")},
         .input = "2\r\n",
         .out = prompts(1) + echo(record_216000_0) + echo(record_216125_125) +
                echo(record_216250_250) + echo(record_433125_145000) + report("ZT870", 4),
         .err = cut_at_ctrl_z("ZT870.prg", 4),
         .made = {file("ZT870.bin", image_with({{1, record_216000_0},
                                                {2, record_216125_125},
                                                {3, record_216250_250},
                                                {4, record_433125_145000}}))}},
    };
    // Answers by the program's own rules: every CR is dropped wherever it stands, so "1 CR 2" is
    // the answer 12 and a CR before the number is nothing; a byte 26 ends the input like its end.
    for (const auto& [input, prompt_count, model] :
         std::vector<std::tuple<std::string, int, std::string>>{
             {"\r1\n", 1, "ZT310"},
             {"1\r2\n2\n", 2, "ZT870"},
             {"2\r\n", 1, "ZT870"},
             {"1", 1, "ZT310"},
             {"", 1, ""},
             {"3\n", 2, ""},
             {"7", 2, ""},
             {"3\r\n7", 3, ""},
             {"\x1a"
              "1\n",
              1, ""},
             {"4\r\n\x1a"
              "2\r\n",
              2, ""},
         }) {
        cases.push_back(answer_case(input, prompt_count, model));
    }
    cases.push_back(long_list_case());
    for (ZtprogCase& end_case : end_cases()) {
        cases.push_back(std::move(end_case));
    }
    return cases;
}

std::vector<ZtprogCase> shared_cases()
{
    std::vector<ZtprogCase> cases;
    for (const auto& run_case : cases_as_written()) {
        cases.push_back(run_case);
        if (auto crlf = with_crlf_input(run_case)) {
            cases.push_back(std::move(*crlf));
        }
    }
    return cases;
}

class Ztprog : public ::testing::TestWithParam<ZtprogCase> {};

TEST_P(Ztprog, EndsAsTheCaseSays)
{
    expect_run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, Ztprog, ::testing::ValuesIn(shared_cases()),
                         [](const auto& param_info) { return param_info.param.name; });

// The golden runs in tests/golden (see its README): the list, the answer, and what the run must
// print, exit with and leave, each kept as a file and compared byte for byte.
struct GoldenCase {
    std::string name;
    std::string model;
    fs::path list;
};

void PrintTo(const GoldenCase& golden, std::ostream* out)
{
    *out << golden.name;
}

std::string golden_file(const std::string& name)
{
    const fs::path path = fs::path(ZT_GOLDEN_DIR) / name;
    if (!fs::is_regular_file(path)) {
        throw std::runtime_error("no golden file " + path.string());
    }
    return read_file(path);
}

int golden_status(const std::string& name)
{
    const std::string text = golden_file(name);
    if (text.size() < 2 || !text.ends_with('\n') ||
        !std::all_of(text.begin(), text.end() - 1,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        throw std::runtime_error(name + " holds no exit status");
    }
    return std::stoi(text);
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, GivesTheOutputsKeptForIt)
{
    const GoldenCase& golden = GetParam();
    if (!fs::is_regular_file(golden.list)) {
        throw std::runtime_error("no list " + golden.list.string());
    }
    expect_run({.name = golden.name,
                .before = {file(golden.model + ".prg", read_file(golden.list))},
                .input = golden_file(golden.name + ".in"),
                .out = golden_file(golden.name + ".out"),
                .err = golden_file(golden.name + ".err"),
                .status = golden_status(golden.name + ".status"),
                .made = {file(golden.model + ".bin", golden_file(golden.name + ".bin"))}});
}

INSTANTIATE_TEST_SUITE_P(
    Files, Golden,
    ::testing::Values(GoldenCase{"example_zt310", "ZT310", fs::path(ZT_EXAMPLES_DIR) / "ZT310.prg"},
                      GoldenCase{"example_zt870", "ZT870", fs::path(ZT_EXAMPLES_DIR) / "ZT870.prg"},
                      GoldenCase{"crlf_list", "ZT870", fs::path(ZT_GOLDEN_DIR) / "crlf_list.prg"},
                      GoldenCase{"cr_inside_number", "ZT310",
                                 fs::path(ZT_GOLDEN_DIR) / "cr_inside_number.prg"},
                      GoldenCase{"byte_26", "ZT310", fs::path(ZT_GOLDEN_DIR) / "byte_26.prg"},
                      GoldenCase{"past_256", "ZT310", fs::path(ZT_GOLDEN_DIR) / "past_256.prg"},
                      GoldenCase{"no_slot", "ZT310", fs::path(ZT_GOLDEN_DIR) / "no_slot.prg"}),
    [](const auto& param_info) { return param_info.param.name; });

} // namespace
} // namespace zt::test
