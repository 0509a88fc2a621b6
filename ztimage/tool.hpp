// ztimage, the whole tool: reads the command line, loads the files it names and runs the
// subcommand. Exit status 0 when all is fine, 1 for findings or differences, 2 for a usage
// error or a file that cannot be read or written.
#pragma once

#include "platform/byte_stream.hpp"

#include <span>
#include <string_view>

namespace zt {

enum ToolStatus : int { tool_fine = 0, tool_findings = 1, tool_trouble = 2 };

// What the tool talks to: standard input (the file named "-"), output and error.
struct ToolStreams {
    ByteSource& input;
    ByteSink& output;
    ByteSink& errors;
    bool errors_to_terminal; // write each line of `errors` out at once
};

// The tool on the words after the program's name; files are read by name from the file system.
int run_ztimage(std::span<const std::string_view> words, const ToolStreams& streams);

// The tool on the process's command line and standard streams.
int run_ztimage(int argc, const char* const* argv);

} // namespace zt
