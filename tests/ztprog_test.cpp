// The built ztprog, run as a user runs it: in a directory of its own, answers on standard input.
#include "channels/channel_record.hpp"
#include "tests/program_runner.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zt {
namespace {

namespace fs = std::filesystem;

const std::string prompt = "Select 1 for ZT310 or 2 for ZT870 - ";
const std::string blank_image(4096, '\xFF');

std::string report(const std::string& model, int count)
{
    return "\n" + model +
           ": Processing Succesfully Completed !\nChannels Programmed: " + std::to_string(count) +
           "\n";
}

std::string echo(std::int32_t first, std::int32_t second)
{
    return test::hex(encode_channel({1, first, second})) + " \n";
}

std::string record_bytes(std::int32_t first, std::int32_t second)
{
    const ChannelRecord record = encode_channel({1, first, second});
    return {record.begin(), record.end()};
}

std::string image_with(std::initializer_list<std::pair<int, std::string>> slots,
                       std::size_t size = 4096)
{
    std::string image(size, '\xFF');
    for (const auto& [channel, bytes] : slots) {
        image.replace(static_cast<std::size_t>(channel - 1) * 16, 16, bytes);
    }
    return image;
}

class Ztprog : public ::testing::Test {
protected:
    test::ProgramResult run(const std::string& input, std::vector<std::string> arguments = {})
    {
        return test::run_program(
            {ZTPROG_PATH, std::move(arguments), dir_.path(), input, {}, {}, false});
    }
    void write(const std::string& name, const std::string& bytes)
    {
        test::write_file(dir_ / name, bytes);
    }
    [[nodiscard]] std::string read(const std::string& name) const
    {
        return test::read_file(dir_ / name);
    }
    [[nodiscard]] bool exists(const std::string& name) const { return fs::exists(dir_ / name); }

    test::ScratchDir dir_;
};

TEST_F(Ztprog, ProgramsAListEchoingEveryRecordAndReportingTheCount)
{
    write("ZT310.prg", "1 216125 10780125\n5 433125 145000 the local repeater\n1 216000 0\n");
    const auto result = run("1\n");
    EXPECT_EQ(result.out, prompt + echo(216125, 10780125) + echo(433125, 145000) + echo(216000, 0) +
                              report("ZT310", 3));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("ZT310.bin"),
              image_with({{1, record_bytes(216000, 0)}, {5, record_bytes(433125, 145000)}}));
}

TEST_F(Ztprog, AsksAgainUntilTheAnswerIsOneOrTwo)
{
    write("ZT870.prg", "");
    const auto result = run("0\n3\nabc\n\n-2\n +02 and more\n", {"--help", "ZT310"});
    EXPECT_EQ(result.out, prompt + prompt + prompt + prompt + prompt + prompt + report("ZT870", 0));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("ZT870.bin"), blank_image);
    EXPECT_FALSE(exists("ZT310.bin"));
}

TEST_F(Ztprog, TakesALastAnswerWithoutALineEnd)
{
    write("ZT310.prg", "2 216000 0");
    const auto result = run("1");
    EXPECT_EQ(result.out, prompt + echo(216000, 0) + report("ZT310", 1));
    EXPECT_EQ(result.status, 0);
}

TEST_F(Ztprog, EndsWithoutAFileWhenNoModelIsSelected)
{
    for (const std::string input : {"", "3\n",
                                    "\x1a"
                                    "1\n",
                                    "7"}) {
        const auto result = run(input);
        const int prompts = input.empty() || input[0] == '\x1a' ? 1 : 2;
        std::string expected;
        for (int i = 0; i < prompts; ++i) {
            expected += prompt;
        }
        EXPECT_EQ(result.out, expected + "\nNo model selected.\n") << '"' << input << '"';
        EXPECT_EQ(result.status, 1) << '"' << input << '"';
        EXPECT_TRUE(fs::is_empty(dir_.path())) << '"' << input << '"';
    }
    const auto closed = test::run_program({ZTPROG_PATH, {}, dir_.path(), {}, {}, {}, true});
    EXPECT_EQ(closed.out, prompt + "\nNo model selected.\n");
    EXPECT_EQ(closed.status, 1);
}

TEST_F(Ztprog, AListThatCannotBeOpenedLeavesABlankImageAndFails)
{
    write("ZT310.bin", std::string(9000, 'x'));
    auto result = run("1\n");
    EXPECT_EQ(result.out, prompt + "Error opening file: ZT310.prg\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read("ZT310.bin"), blank_image);

    fs::create_directory(dir_ / "ZT870.prg");
    result = run("2\n");
    EXPECT_EQ(result.out, prompt + "Error opening file: ZT870.prg\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read("ZT870.bin"), blank_image);
    EXPECT_EQ(result.err, "");
}

TEST_F(Ztprog, AnImageThatCannotBeWrittenIsReportedInsteadOfSuccess)
{
    write("ZT310.prg", "1 216000 0\n2 216125 125\n");
    fs::create_directory(dir_ / "ZT310.bin");
    auto result = run("1\n");
    EXPECT_EQ(result.out,
              prompt + echo(216000, 0) + echo(216125, 125) + "Error writing file: ZT310.bin\n");
    EXPECT_EQ(result.status, 1);

    write("ZT870.prg", "1 216000 0\n");
    fs::create_symlink("/dev/full", dir_ / "ZT870.bin");
    result = run("2\n");
    EXPECT_EQ(result.out, prompt + echo(216000, 0) + "Error writing file: ZT870.bin\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(Ztprog, WithNeitherListNorImageOnlyTheListIsNamed)
{
    fs::create_directory(dir_ / "ZT310.bin");
    const auto result = run("1\n");
    EXPECT_EQ(result.out, prompt + "Error opening file: ZT310.prg\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(Ztprog, ChannelsWithoutASlotAreEchoedAndCountedButNotStored)
{
    write("ZT310.prg", "3 216000 0\n0 216125 125\n-5 216125 125\n2049 216125 125\n");
    const auto result = run("1\n");
    EXPECT_EQ(result.out, prompt + echo(216000, 0) + echo(216125, 125) + echo(216125, 125) +
                              echo(216125, 125) + report("ZT310", 4));
    EXPECT_EQ(result.err, "ZT310.bin: channel 0 has no slot; its record was not stored\n"
                          "ZT310.bin: channel -5 has no slot; its record was not stored\n"
                          "ZT310.bin: channel 2049 has no slot; its record was not stored\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("ZT310.bin"), image_with({{3, record_bytes(216000, 0)}}));
}

TEST_F(Ztprog, ChannelsPast256LengthenTheImage)
{
    write("ZT310.prg", "300 216000 0\n2048 216125 125\n1 216000 0\n");
    const auto result = run("1\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("ZT310.bin"), image_with({{1, record_bytes(216000, 0)},
                                             {300, record_bytes(216000, 0)},
                                             {2048, record_bytes(216125, 125)}},
                                            32768));
}

TEST_F(Ztprog, ReadsCrLfListsLongRemarksAndStopsAtTheFirstNonEntry)
{
    write("ZT870.prg", "1 216000 0\r\n2 216125 125 " + std::string(500, '#') +
                           " 3 4 5\r\n3 216250 250\r\n; the rest is not read\r\n4 216000 0\r\n");
    const auto result = run("2\r\n");
    EXPECT_EQ(result.out, prompt + echo(216000, 0) + echo(216125, 125) + echo(216250, 250) +
                              report("ZT870", 3));
    EXPECT_EQ(result.status, 0);
}

TEST_F(Ztprog, ShowsTheTrueCountOfALongList)
{
    std::string list;
    for (int i = 0; i < 40000; ++i) {
        list += std::to_string(i % 256 + 1) + " 433125 145000\n";
    }
    write("ZT310.prg", list);
    const auto result = run("1\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.ends_with(report("ZT310", 40000)))
        << result.out.substr(result.out.size() - 100);
    EXPECT_EQ(result.out.size(), prompt.size() + 40000 * 49 + report("ZT310", 40000).size());
}

TEST_F(Ztprog, AFullStandardOutputFailsTheRunButTheImageIsComplete)
{
    write("ZT310.prg", "1 216000 0\n2 216125 125\n");
    const auto result =
        test::run_program({ZTPROG_PATH, {}, dir_.path(), "1\n", {}, "/dev/full", false});
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(read("ZT310.bin"),
              image_with({{1, record_bytes(216000, 0)}, {2, record_bytes(216125, 125)}}));
}

} // namespace
} // namespace zt
