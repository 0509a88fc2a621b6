// What a program talks to: its standard input, output and error, and how its run ends.
#pragma once

#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"
#include "platform/file_io.hpp"

#include <string_view>

namespace zt {

// The three standard streams as a program's run sees them; the tests hand in their own.
struct StandardStreams {
    ByteSource& input;
    ByteSink& output;
    ByteSink& errors;
    bool output_is_terminal; // write each line of `output` out at once
    bool errors_is_terminal; // likewise for `errors`
};

// The process's own standard streams, descriptors 0, 1 and 2.
class ProcessStreams {
public:
    ProcessStreams();
    [[nodiscard]] StandardStreams streams()
    {
        return {input_, output_, errors_, output_is_terminal_, errors_is_terminal_};
    }

private:
    DescriptorSource input_{standard_input};
    DescriptorSink output_{standard_output};
    DescriptorSink errors_{standard_error};
    bool output_is_terminal_;
    bool errors_is_terminal_;
};

// Makes the process's standard streams safe for a run that writes files: a closed reader of
// standard output must not end the run before its files are written (SIGPIPE is ignored), and a
// descriptor 0, 1 or 2 that the program was started without must not be handed to a file it
// opens, where console text would land in the file (`hold` names which of them to hold with
// /dev/null; 1 << fd for each). On Windows, sets the console modes the program's rules need.
void prepare_standard_streams(unsigned hold);
inline constexpr unsigned hold_all_standard_descriptors = 0b111;

// Writes out what `out` and `errors` hold and gives the run's exit status: `status`, or
// `failure_status` when anything written to either could not be written. A failure of standard
// output is said on `errors`, as "<prefix>standard output: write failed".
int finish_run(BufferedWriter& out, BufferedWriter& errors, int status, int failure_status,
               std::string_view prefix);

} // namespace zt
