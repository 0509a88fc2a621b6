// The built ztprog.exe on what only Windows has: file names that do not depend on case.
#include "tests/ztprog_case.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zt::test {
namespace {

// zt310.prg is the list of the ZT310, and an old zt310.bin is the image it replaces, keeping
// its name, rather than a second image beside it.
TEST(ZtprogOnWindows, FindsTheListAndTheImageWhateverTheCaseOfTheirNames)
{
    expect_run({.name = "case",
                .before = {file("zt310.prg", "1 216000 0\n2 433125 145000\n"),
                           file("zt310.bin", std::string(9000, 'x'))},
                .input = "1\n",
                .out = prompts(1) + echo(record_216000_0) + echo(record_433125_145000) +
                       report("ZT310", 2),
                .made = {file("zt310.bin",
                              image_with({{1, record_216000_0}, {2, record_433125_145000}}))}});
}

} // namespace
} // namespace zt::test
