// The built ztprog against faults that only POSIX can make: an image on a full disk, and a
// standard output that fails.
#include "tests/program_runner.hpp"
#include "tests/test_support.hpp"
#include "tests/ztprog_case.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zt::test {
namespace {

namespace fs = std::filesystem;

TEST(ZtprogOnPosix, AnImageOnAFullDiskIsReportedInsteadOfSuccess)
{
    const ScratchDir dir;
    write_file(dir / "ZT870.prg", "1 216000 0\n");
    fs::create_symlink("/dev/full", dir / "ZT870.bin");
    const auto result = run_program({ZTPROG_PATH, {}, dir.path(), "2\n", {}, {}});
    EXPECT_EQ(result.out, prompts(1) + echo(record_216000_0) + "Error writing file: ZT870.bin\n");
    EXPECT_EQ(result.err, "ZT870.bin: cannot write: No space left on device\n");
    EXPECT_EQ(result.status, 1);
}

TEST(ZtprogOnPosix, AFullStandardOutputFailsTheRunButTheImageIsComplete)
{
    const ScratchDir dir;
    write_file(dir / "ZT310.prg", "1 216000 0\n2 216125 125\n");
    const auto result = run_program({ZTPROG_PATH, {}, dir.path(), "1\n", {}, "/dev/full"});
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(read_file(dir / "ZT310.bin"),
              image_with({{1, record_216000_0}, {2, record_216125_125}}));
}

} // namespace
} // namespace zt::test
