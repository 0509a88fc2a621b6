// Runs a built program as a whole process: in a given directory, with given standard input,
// its standard output and error captured.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zt::test {

struct ProgramResult {
    int status = -1; // the exit status, or -1 when the program did not exit normally
    int signal = 0;  // the signal that ended it, if one did
    std::string out; // standard output
    std::string err; // standard error
};

struct ProgramRun {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path directory;
    std::string input;                   // standard input; ignored when input_path is set
    std::filesystem::path input_path;    // a file to read standard input from
    std::filesystem::path output_path;   // standard output to this file instead of capturing it
    bool close_input = false;            // start with standard input closed
    bool close_output = false;           // start with standard output closed
    bool close_errors = false;           // start with standard error closed
    std::size_t address_space = 0;       // the most memory the program may map, in bytes; 0: any
    std::filesystem::path errors_path{}; // standard error to this file instead of capturing it
};

ProgramResult run_program(const ProgramRun& run);

} // namespace zt::test
