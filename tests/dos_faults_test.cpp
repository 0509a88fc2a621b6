// ZTPROG.EXE and ZTIMAGE.EXE on what only a DOS run has, each in a DOSBox: a read-only image, a
// full disk, closed handles, the most the data segment holds; and lists run through the DOS
// build and the native one, which must give the same image and the same text but for CR LF.
#include "tests/image_samples.hpp"
#include "tests/program_runner.hpp"
#include "tests/test_support.hpp"
#include "tests/ztprog_case.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zt::test {
namespace {

namespace fs = std::filesystem;

void run_command(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

// A file that no write can change, not even root's: the mode says so, and where that is not
// enough, the immutable flag (chattr +i), taken off again when the object goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(fs::path path) : path_(std::move(path))
    {
        fs::permissions(path_,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (::access(path_.c_str(), W_OK) == 0) {
            run_command("chattr +i '" + path_.string() + "'");
            immutable_ = true;
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile()
    {
        if (immutable_) {
            static_cast<void>(std::system(("chattr -i '" + path_.string() + "'").c_str()));
        }
        fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
    }

private:
    fs::path path_;
    bool immutable_ = false;
};

const std::string two_entries = "1 216000 0\r\n2 216125 125\r\n";
const std::string two_echoes = echo(record_216000_0) + echo(record_216125_125);

std::string crlf(const std::string& text)
{
    std::string converted;
    for (const char c : text) {
        converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return converted;
}

TEST(ZtprogOnDos, AReadOnlyImageIsReportedAndKeepsItsBytes)
{
    const ScratchDir dir;
    const std::string old_image(9000, 'x');
    write_file(dir / "ZT310.prg", two_entries);
    write_file(dir / "ZT310.bin", old_image);
    const ReadOnlyFile read_only(dir / "ZT310.bin");
    ProgramRun run{.program = ZTPROG_PATH, .directory = dir.path(), .input = "1\r\n"};
    const auto result = run_program(run);
    EXPECT_EQ(result.out, crlf(prompts(1) + two_echoes + "Error writing file: ZT310.bin\n"));
    EXPECT_EQ(result.err, error_lines("ZT310.bin: cannot write: Permission denied\n"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(read_file(dir / "ZT310.bin"), old_image);
}

// A 160 KiB floppy of which 1 KiB is free: the blank image alone needs 4 KiB.
TEST(ZtprogOnDos, AnImageOnAFullDiskIsReportedInsteadOfSuccess)
{
    const ScratchDir dir;
    const fs::path disk = dir / "disk.img";
    write_file(dir / "ZT310.PRG", two_entries);
    run_command("mformat -C -i '" + disk.string() + "' -f 160 ::");
    run_command("mcopy -i '" + disk.string() + "' '" + (dir / "ZT310.PRG").string() + "' ::");
    write_file(dir / "FILL.BIN", std::string(158720, '\0'));
    run_command("mcopy -i '" + disk.string() + "' '" + (dir / "FILL.BIN").string() + "' ::");
    run_command("mdir -i '" + disk.string() + "' :: | grep -q ' 1 024 bytes free'");
    const ScratchDir empty;
    ProgramRun run{.program = ZTPROG_PATH, .directory = empty.path(), .input = "1\r\n"};
    run.disk_image = disk;
    const auto result = run_program(run);
    EXPECT_EQ(result.out, crlf(prompts(1) + two_echoes + "Error writing file: ZT310.bin\n"));
    EXPECT_EQ(result.err, error_lines("ZT310.bin: cannot write: No space left on device\n"));
    EXPECT_EQ(result.status, 1);
}

// Standard input closed: ztimage cannot read it, and says so with the system's words.
TEST(ZtimageOnDos, SaysWhenStandardInputIsClosed)
{
    const ScratchDir dir;
    for (const std::string command : {"check", "show"}) {
        ProgramRun run{.program = ZTIMAGE_PATH,
                       .arguments = {command, "-"},
                       .directory = dir.path(),
                       .close_input = true};
        const auto result = run_program(run);
        EXPECT_EQ(result.err, error_lines("ztimage: standard input: cannot read: Bad file "
                                          "descriptor\n"))
            << command;
        EXPECT_EQ(result.out, "") << command;
        EXPECT_EQ(result.status, 2) << command;
    }
}

// Two images of 32 KiB are the whole data segment, and diff compares them a few slots at a time:
// the same lines and status as the native ztimage, whichever is longer, blank past the other's
// end or not, from files or with one on standard input (which is held whole), with the hints
// about a file that is no image.
TEST(ZtimageOnDos, DiffOfTwoLongestImagesIsTheNativeOne)
{
    const ScratchDir dos;
    const ScratchDir native;
    std::string longest;
    for (std::uint32_t i = 0; i < 2048; ++i) {
        longest += i % 3 == 0 ? slot_of(i, 2047 - i) : std::string(16, '\xFF');
    }
    std::string changed = longest;
    for (const std::uint32_t channel : {1U, 1536U, 1537U, 1900U, 2048U}) {
        changed.replace((channel - 1) * 16, 16, slot_of(7, channel));
    }
    const std::string blank_longest = blank_image + std::string(32768 - 4096, '\xFF');
    for (const ScratchDir* dir : {&dos, &native}) {
        write_file(*dir / "A.BIN", longest);
        write_file(*dir / "B.BIN", changed);
        write_file(*dir / "C.BIN", blank_image);
        write_file(*dir / "D.BIN", blank_longest);
        write_file(*dir / "E.BIN", "");
    }
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
    };
    const std::vector<Case> cases = {
        {{"diff", "A.BIN", "B.BIN"}, ""},  {{"diff", "B.BIN", "A.BIN"}, ""},
        {{"diff", "A.BIN", "A.BIN"}, ""},  {{"diff", "C.BIN", "D.BIN"}, ""},
        {{"diff", "C.BIN", "A.BIN"}, ""},  {{"diff", "A.BIN", "C.BIN"}, ""},
        {{"diff", "-", "B.BIN"}, longest}, {{"diff", "B.BIN", "-"}, longest},
        {{"diff", "E.BIN", "A.BIN"}, ""},
    };
    for (const Case& c : cases) {
        write_file(native / "input", c.input);
        const int native_status = std::system(
            ("cd '" + native.path().string() + "' && '" + ZT_NATIVE_ZTIMAGE + "' " +
             c.arguments[0] + ' ' + c.arguments[1] + ' ' + c.arguments[2] + " < input > out 2> err")
                .c_str());
        ASSERT_TRUE(WIFEXITED(native_status));
        ProgramRun run{.program = ZTIMAGE_PATH,
                       .arguments = c.arguments,
                       .directory = dos.path(),
                       .input = c.input};
        const auto result = run_program(run);
        const std::string name = c.arguments[1] + " " + c.arguments[2];
        EXPECT_EQ(result.out, read_file(native / "out")) << name; // in binary mode
        EXPECT_EQ(result.err, crlf(read_file(native / "err"))) << name;
        EXPECT_EQ(result.status, WEXITSTATUS(native_status)) << name;
    }
}

// The same list through ZTPROG.EXE and the native ztprog.
struct NativeCase {
    std::string name;
    std::string model; // ZT310 or ZT870
    std::string answer;
    std::string list; // the list itself, or with `from_examples` the name of a bundled example
    bool from_examples = false;
};

void PrintTo(const NativeCase& native_case, std::ostream* out)
{
    *out << native_case.name;
}

std::string numbered_list(int lines, int channels)
{
    std::string list;
    for (int i = 0; i < lines; ++i) {
        list += std::to_string(i % channels + 1) + ' ' + std::to_string(216000 + i % 4000 * 125) +
                ' ' + std::to_string(i % 1000 * 125) + (i % 2 == 0 ? "\r\n" : "\n");
    }
    return list;
}

class AsNatively : public ::testing::TestWithParam<NativeCase> {};

TEST_P(AsNatively, TheImageAndTheTextAreTheNativeBuilds)
{
    const NativeCase& c = GetParam();
    const ScratchDir native;
    const ScratchDir dos;
    const std::string list =
        c.from_examples ? read_file(fs::path(ZT_EXAMPLES_DIR) / c.list) : c.list;
    write_file(native / (c.model + ".prg"), list);
    write_file(dos / (c.model + ".prg"), list);
    write_file(native / "answer", c.answer);
    const int native_status = std::system(
        ("cd '" + native.path().string() + "' && '" + ZT_NATIVE_ZTPROG + "' < answer > out 2> err")
            .c_str());
    ASSERT_TRUE(WIFEXITED(native_status));

    ProgramRun run{.program = ZTPROG_PATH, .directory = dos.path(), .input = c.answer};
    const auto result = run_program(run);
    EXPECT_EQ(result.status, WEXITSTATUS(native_status));
    EXPECT_TRUE(result.out == crlf(read_file(native / "out"))) << "standard output differs";
    EXPECT_EQ(result.err, crlf(read_file(native / "err")));
    EXPECT_TRUE(read_file(entry_named(dos.path(), c.model + ".bin")) ==
                read_file(native / (c.model + ".bin")))
        << "the images differ";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, AsNatively,
    ::testing::Values(NativeCase{"ExampleZt310", "ZT310", "1\r\n", "ZT310.prg", true},
                      NativeCase{"ExampleZt870", "ZT870", "2\n", "ZT870.prg", true},
                      NativeCase{"HundredThousandLines", "ZT310", "1\r\n",
                                 numbered_list(100000, 256)},
                      NativeCase{"ChannelsTo2048", "ZT870", "2\n", numbered_list(2048, 2048)},
                      NativeCase{"CrLfAByte26AndNoSlot", "ZT310", "1",
                                 "1 216000 0\r\n0 216125 125\r\n2049 216000 0\n300 216\r000 0\r\n"
                                 "4 433125 145000\x1a"
                                 "5 216000 0\r\n"}),
    [](const auto& param_info) { return param_info.param.name; });

} // namespace
} // namespace zt::test
