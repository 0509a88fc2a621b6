// ztimage, the whole tool: reads the command line, reads the files it names and runs the
// subcommand. Exit status 0 when all is fine, 1 for findings or differences, 2 for a usage
// error, a file that cannot be read (or is longer than any image), or output that cannot be
// written.
#pragma once

#include "platform/standard_streams.hpp"

#include <span>
#include <string_view>

namespace zt {

enum ToolStatus : int { status_fine = 0, status_findings = 1, status_failure = 2 };

// The tool on the words after the program's name; files are read by name from the file system,
// and "-" from `streams.input`.
int run_ztimage(std::span<const std::string_view> words, const StandardStreams& streams);

// The tool on the process's command line and standard streams.
int run_ztimage(int argc, const char* const* argv);

} // namespace zt
