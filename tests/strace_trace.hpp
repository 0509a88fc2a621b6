// The parser of strace's record of a run: each system call with what it works on, and whether
// the program made it itself or the loader and the runtimes did.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zt::test {

// One system call of a trace: "read", what it works on ("4"; the path for an open), and its
// whole line, "read(4, "1 43"..., 65536) = 841".
struct Call {
    std::string name;
    std::string target;
    std::string line;
    bool own = false; // made by the program itself, on its console or its files
};

// The arguments of a trace line, split at the commas outside quotes, up to the closing bracket.
std::vector<std::string> arguments_of(const std::string& line);

// The calls of a trace in order. A call on a descriptor that the trace shows opened names the
// file instead of the number: the numbers of one run and another may differ, since a child
// started while another thread of the tests holds a file open inherits that descriptor.
//
// The program's own calls are those on the standard descriptors, the opens of a name in the
// current directory and what is done on the descriptors they give, and the ignoring of SIGPIPE;
// the rest are the loader's and the runtimes'.
std::vector<Call> calls_in(const std::string& trace);

// The Nth call of its kind in `trace`, if the run made that many.
std::optional<Call> nth_call(const std::string& trace, std::string_view name, std::size_t n);

} // namespace zt::test
