// The built ztprog.exe, run as a Windows user runs it: in a directory of its own, answers on
// standard input. Console text must arrive with CR LF line ends, while answers, the list and the
// image keep the program's own byte rules, whatever the C runtime would do in text mode.
#include "tests/program_runner.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zt {
namespace {

namespace fs = std::filesystem;

const std::string prompt = "Select 1 for ZT310 or 2 for ZT870 - ";
const std::string no_model = "\r\nNo model selected.\r\n";

// The echo lines of a few records, as the native build prints them (with LF there).
const std::string record_216125_10780125 = "F1 F2 F3 F4 F5 FC F3 F0 F1 F0 F0 F0 F0 FC F3 F0 ";
const std::string record_433125_145000 = "F8 F0 F2 F1 F0 FC F3 F0 F9 F0 FB F1 F0 FC F3 F0 ";
const std::string record_216000_0 = "F0 F0 F0 F0 F0 FC F3 F0 F0 F0 F0 F0 F0 FC F3 F0 ";
const std::string record_216125_125 = "F1 F0 F0 F0 F0 FC F3 F0 F1 F0 F0 F0 F0 FC F3 F0 ";
const std::string record_216250_250 = "F2 F0 F0 F0 F0 FC F3 F0 F2 F0 F0 F0 F0 FC F3 F0 ";

std::string crlf_line(const std::string& text)
{
    return text + "\r\n";
}

std::string report(const std::string& model, int count)
{
    return "\r\n" + model +
           ": Processing Succesfully Completed !\r\nChannels Programmed: " + std::to_string(count) +
           "\r\n";
}

std::string prompts(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += prompt;
    }
    return text;
}

// The bytes an echo line shows.
std::string record_bytes(const std::string& echo)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < echo.size(); i += 3) {
        bytes += static_cast<char>(std::stoi(echo.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

std::string image_with(std::initializer_list<std::pair<int, std::string>> slots)
{
    std::string image(4096, '\xFF');
    for (const auto& [channel, echo] : slots) {
        image.replace(static_cast<std::size_t>(channel - 1) * 16, 16, record_bytes(echo));
    }
    return image;
}

class ZtprogOnWindows : public ::testing::Test {
protected:
    test::ProgramResult run(const std::string& input)
    {
        return test::run_program({ZTPROG_PATH, {}, dir_.path(), input, {}, {}, false});
    }
    void write(const std::string& name, const std::string& bytes)
    {
        test::write_file(dir_ / name, bytes);
    }
    [[nodiscard]] std::string read(const std::string& name) const
    {
        return test::read_file(dir_ / name);
    }

    test::ScratchDir dir_;
};

TEST_F(ZtprogOnWindows, DialogueAndEchoLinesEndInCrLf)
{
    write("ZT310.prg", "1 216125 10780125\n5 433125 145000 the local repeater\n1 216000 0\n");
    const auto result = run("0\r\n3\n1\n");
    EXPECT_EQ(result.out, prompts(3) + crlf_line(record_216125_10780125) +
                              crlf_line(record_433125_145000) + crlf_line(record_216000_0) +
                              report("ZT310", 3));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("ZT310.bin"), image_with({{1, record_216000_0}, {5, record_433125_145000}}));
}

// Answers go by the program's own rules on Windows too: every CR is dropped wherever it stands,
// so "1 CR 2" is the answer 12 and a CR before the number is nothing, and a byte 26 ends the
// input like its end.
TEST_F(ZtprogOnWindows, ReadsAnswersByTheProgramsOwnRules)
{
    struct Case {
        std::string input;
        int prompts;
        std::string model; // the model the answers select, empty for none
    };
    const std::vector<Case> cases{
        {"\r1\n", 1, "ZT310"},
        {"1\r2\n2\n", 2, "ZT870"},
        {"2\r\n", 1, "ZT870"},
        {"1", 1, "ZT310"},
        {"", 1, ""},
        {"3\r\n7", 3, ""},
        {"\x1a\x31\r\n", 1, ""},
        {"4\r\n\x1a\x32\r\n", 2, ""},
    };
    write("ZT310.prg", "");
    write("ZT870.prg", "");
    for (const auto& c : cases) {
        fs::remove(dir_ / "ZT310.bin");
        fs::remove(dir_ / "ZT870.bin");
        const auto result = run(c.input);
        const bool selected = !c.model.empty();
        EXPECT_EQ(result.out, prompts(c.prompts) + (selected ? report(c.model, 0) : no_model))
            << test::hex(c.input);
        EXPECT_EQ(result.status, selected ? 0 : 1) << test::hex(c.input);
        EXPECT_EQ(fs::exists(dir_ / "ZT310.bin"), c.model == "ZT310") << test::hex(c.input);
        EXPECT_EQ(fs::exists(dir_ / "ZT870.bin"), c.model == "ZT870") << test::hex(c.input);
    }
    const auto closed = test::run_program({ZTPROG_PATH, {}, dir_.path(), {}, {}, {}, true});
    EXPECT_EQ(closed.out, prompt + no_model);
    EXPECT_EQ(closed.status, 1);
}

TEST_F(ZtprogOnWindows, ReadsAListWithCrLfLfAndAByte26)
{
    write("ZT870.prg", "1 216000 0\r\n2 216125 125\n3 216250 2\r50\r\n4 433125 145000\x1a"
                       "5 216000 0\r\n");
    const auto result = run("2\r\n");
    EXPECT_EQ(result.out, prompt + crlf_line(record_216000_0) + crlf_line(record_216125_125) +
                              crlf_line(record_216250_250) + crlf_line(record_433125_145000) +
                              report("ZT870", 4));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("ZT870.bin"), image_with({{1, record_216000_0},
                                             {2, record_216125_125},
                                             {3, record_216250_250},
                                             {4, record_433125_145000}}));
}

TEST_F(ZtprogOnWindows, AListThatCannotBeOpenedLeavesABlankImageAndFails)
{
    write("ZT310.bin", std::string(9000, 'x'));
    auto result = run("1\r\n");
    EXPECT_EQ(result.out, prompt + "Error opening file: ZT310.prg\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read("ZT310.bin"), std::string(4096, '\xFF'));

    fs::create_directory(dir_ / "ZT870.prg");
    result = run("2\r\n");
    EXPECT_EQ(result.out, prompt + "Error opening file: ZT870.prg\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read("ZT870.bin"), std::string(4096, '\xFF'));
    EXPECT_EQ(result.err, "");
}

TEST_F(ZtprogOnWindows, AnImageThatCannotBeWrittenIsReportedInsteadOfSuccess)
{
    write("ZT310.prg", "1 216000 0\r\n2 216125 125\r\n");
    fs::create_directory(dir_ / "ZT310.bin");
    const auto result = run("1\r\n");
    EXPECT_EQ(result.out, prompt + crlf_line(record_216000_0) + crlf_line(record_216125_125) +
                              "Error writing file: ZT310.bin\r\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(ZtprogOnWindows, ChannelsWithoutASlotAreWarnedAboutOnStandardError)
{
    write("ZT310.prg", "3 216000 0\r\n0 216125 125\r\n2049 216125 125\r\n");
    const auto result = run("1\r\n");
    EXPECT_EQ(result.out, prompt + crlf_line(record_216000_0) + crlf_line(record_216125_125) +
                              crlf_line(record_216125_125) + report("ZT310", 3));
    EXPECT_EQ(result.err, "ZT310.bin: channel 0 has no slot; its record was not stored\r\n"
                          "ZT310.bin: channel 2049 has no slot; its record was not stored\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("ZT310.bin"), image_with({{3, record_216000_0}}));
}

// Block writes in text mode grow on the way out; none of the output may be lost or repeated.
TEST_F(ZtprogOnWindows, WritesALongRunWhole)
{
    std::string list;
    for (int i = 0; i < 40000; ++i) {
        list += std::to_string(i % 256 + 1) + " 433125 145000\n";
    }
    write("ZT310.prg", list);
    const auto result = run("1\r\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.ends_with(crlf_line(record_433125_145000) + report("ZT310", 40000)))
        << result.out.substr(result.out.size() - 100);
    EXPECT_EQ(result.out.size(), prompt.size() + 40000 * 50 + report("ZT310", 40000).size());
}

} // namespace
} // namespace zt
