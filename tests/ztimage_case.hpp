// One end-to-end case of the built ztimage: what its directory holds, its command line and
// standard streams, and what the run must print and exit with. A new case is one row of the table
// in tests/ztimage_test.cpp.
#pragma once

#include "tests/program_runner.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zt::test {

// The builds that a case cannot run on, as bits: `dos` for a case that stands on POSIX files
// (/dev/full, /dev/zero, /proc/self/mem), which DOS has not.
enum Builds : std::uint8_t { no_build = 0, dos = 1 };

// This build's bit: the DOS build's cases are run by a native test program built with
// ZT_TESTS_RUN_DOS_PROGRAMS.
#ifdef ZT_TESTS_RUN_DOS_PROGRAMS
inline constexpr Builds this_build = dos;
#else
inline constexpr Builds this_build = no_build;
#endif

struct ZtimageCase {
    std::string name{}; // the test's name: letters, digits and underscores
    std::vector<std::pair<std::string, std::string>> files{}; // the directory: name, bytes
    std::vector<std::string> directories{};                   // and its folders
    std::vector<std::pair<std::string, std::string>> links{}; // and its links: name, target
    std::vector<std::string> arguments{};
    std::string input{};                 // standard input
    bool input_closed = false;           // start with standard input closed instead
    bool input_is_the_directory = false; // standard input is the run's directory
    std::string output_path{};           // standard output to this file ("/dev/full") instead
    std::string errors_path{};           // standard error likewise
    std::string out{};                   // standard output
    std::string err{};                   // standard error, every line ending in "\n"
    int status = 0;
    std::uint8_t not_on = no_build; // the Builds it cannot run on
};

// A case shows as its name in GoogleTest's and CTest's listings.
inline void PrintTo(const ZtimageCase& run_case, std::ostream* out)
{
    *out << run_case.name;
}

// The cases of `table` that can run on this build.
std::vector<ZtimageCase> runs_here(const std::vector<ZtimageCase>& table);

// Runs the case in a fresh scratch directory and checks standard output, standard error (with
// this build's line ends) and the status.
void expect_run(const ZtimageCase& run_case);

} // namespace zt::test
