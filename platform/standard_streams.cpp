/*
 * Records which output streams are terminals, and turns the writers' failures into a run's exit
 * status.
 */
#include "platform/standard_streams.hpp"

namespace zt {

ProcessStreams::ProcessStreams()
    : output_is_terminal_(is_terminal(standard_output)),
      errors_is_terminal_(is_terminal(standard_error))
{
}

int finish_run(BufferedWriter& out, BufferedWriter& errors, int status, int failure_status,
               std::string_view prefix)
{
    // Flushed before errors, so that a failure here can still be told there.
    out.flush();
    if (out.failed()) {
        errors.put(prefix);
        errors.put_line("standard output: write failed");
        status = failure_status;
    }
    errors.flush();
    return errors.failed() ? failure_status : status;
}

} // namespace zt
