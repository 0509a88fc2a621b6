// One end-to-end case of the built ztprog: what its directory holds, what standard input gives,
// and what the run must print, exit with and leave behind. Console text is written with "\n"
// and compared with this build's own line end, so one case serves every system.
#pragma once

#include "tests/program_runner.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zt::test {

// How this build's console lines end; the "\n" of a case's console text stands for it. The
// system's folder says so (ZT_TESTS_CONSOLE_CRLF on Windows, and for the DOS build's cases, which
// a native test program runs in DOSBox).
#ifdef ZT_TESTS_CONSOLE_CRLF
inline constexpr std::string_view console_line_end = "\r\n";
#else
inline constexpr std::string_view console_line_end = "\n";
#endif

// An entry of the run's directory: a file with its bytes, or a directory.
struct DirectoryEntry {
    std::string name;
    std::optional<std::string> bytes; // none: a directory
};

DirectoryEntry file(std::string name, std::string bytes);
DirectoryEntry directory(std::string name);

struct ZtprogCase {
    std::string name{};                   // the test's name: letters, digits and underscores
    std::vector<DirectoryEntry> before{}; // the directory before the run
    std::string input{};                  // standard input
    bool input_closed = false;            // start with standard input closed instead
    std::vector<std::string> arguments{};
    std::string out{}; // standard output, every line ending in "\n"
    std::string err{}; // standard error, likewise
    int status = 0;
    // The entries the run creates or replaces. Every entry of `before` not named here must be
    // as it was, and nothing else may be in the directory.
    std::vector<DirectoryEntry> made{};
};

// A case shows as its name in GoogleTest's and CTest's listings.
inline void PrintTo(const ZtprogCase& run_case, std::ostream* out)
{
    *out << run_case.name;
}

// Runs the case in a fresh scratch directory and checks standard output and error (with this
// build's line ends), the status, and every entry of the directory, bytes and all.
void expect_run(const ZtprogCase& run_case);

// The case with every LF of its answer and its lists (*.prg) that has no CR before it made
// CR LF, and "_CrLf" after its name; nothing when it has no such LF. The outcome is the same:
// a CR is dropped wherever it stands, in an answer as in a list.
std::optional<ZtprogCase> with_crlf_input(const ZtprogCase& run_case);

// The records the cases use, as the echo shows them, each worked out by hand from the record
// layout (and checked with the golden files' own computation), never by the encoder.
inline constexpr std::string_view record_216125_10780125 =
    "F1 F2 F3 F4 F5 FC F3 F0 F1 F0 F0 F0 F0 FC F3 F0";
inline constexpr std::string_view record_433125_145000 =
    "F8 F0 F2 F1 F0 FC F3 F0 F9 F0 FB F1 F0 FC F3 F0";
inline constexpr std::string_view record_216000_0 =
    "F0 F0 F0 F0 F0 FC F3 F0 F0 F0 F0 F0 F0 FC F3 F0";
inline constexpr std::string_view record_216125_125 =
    "F1 F0 F0 F0 F0 FC F3 F0 F1 F0 F0 F0 F0 FC F3 F0";
inline constexpr std::string_view record_216250_250 =
    "F2 F0 F0 F0 F0 FC F3 F0 F2 F0 F0 F0 F0 FC F3 F0";

// The prompt, `count` times.
std::string prompts(int count);
// The echo line of a record.
std::string echo(std::string_view record);
// The closing report of a run that programmed `count` channels.
std::string report(std::string_view model, std::size_t count);
// The line on standard error that says the list ends early at `line` of the file `list_name`.
std::string early_end(std::string_view list_name, std::uint64_t line);
// The line on standard error that says a byte 26 on `line` cuts off the text behind it.
std::string cut_at_ctrl_z(std::string_view list_name, std::uint64_t line);
// The bytes an echo line's record shows.
std::string record_bytes(std::string_view record);
// An image of `size` bytes, blank but for the given channels' records.
std::string image_with(std::initializer_list<std::pair<int, std::string_view>> slots,
                       std::size_t size = 4096);

} // namespace zt::test
