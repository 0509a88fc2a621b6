// Runs a built program as a whole process: in a given directory, with given standard input,
// its standard output and error captured.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zt::test {

struct ProgramResult {
    int status = -1; // the exit status, or -1 when the program did not exit normally
    int signal = 0;  // the signal that ended it, if one did
    std::string out; // standard output
    std::string err; // standard error
};

struct ProgramRun {
    std::filesystem::path program{};
    std::vector<std::string> arguments{};
    std::filesystem::path directory{};
    std::string input{};                 // standard input; ignored when input_path is set
    std::filesystem::path input_path{};  // a file to read standard input from
    std::filesystem::path output_path{}; // standard output to this file instead of capturing it
    bool close_input = false;            // start with standard input closed
    bool close_output = false;           // start with standard output closed
    bool close_errors = false;           // start with standard error closed
    std::size_t address_space = 0;       // the most memory the program may map, in bytes; 0: any
    std::filesystem::path errors_path{}; // standard error to this file instead of capturing it
    std::filesystem::path disk_image{};  // DOS runs only: a FAT disk image to start on instead
};

ProgramResult run_program(const ProgramRun& run);

// DOS names a file it creates in capitals (ZT310.BIN), and finds any file whatever the case of
// its name: there, the names of a run's directory are compared in capitals.
#ifdef ZT_TESTS_RUN_DOS_PROGRAMS
inline constexpr bool names_in_capitals = true;
#else
inline constexpr bool names_in_capitals = false;
#endif

// A name as this system's directories are compared by: in capitals where names_in_capitals.
std::string compared_name(std::string name);

// The file `name` in `dir`: where names are compared in capitals, the one whose name matches it
// but for case, if there is one.
std::filesystem::path entry_named(const std::filesystem::path& dir, const std::string& name);

// How a program's standard error lines end where the tests run it: CR LF for a DOS program, whose
// standard error is in text mode (its standard output is not), LF elsewhere.
#ifdef ZT_TESTS_RUN_DOS_PROGRAMS
inline constexpr std::string_view error_line_end = "\r\n";
#else
inline constexpr std::string_view error_line_end = "\n";
#endif

// The text with every "\n" as `line_end`.
inline std::string with_line_end(std::string_view text, std::string_view line_end)
{
    std::string converted;
    for (const char c : text) {
        if (c == '\n') {
            converted += line_end;
        } else {
            converted += c;
        }
    }
    return converted;
}

// `text` with every "\n" as error_line_end.
inline std::string error_lines(std::string_view text)
{
    return with_line_end(text, error_line_end);
}

} // namespace zt::test
