// The console's facts on a POSIX system: no window is opened for a program alone, so none is
// held, and nothing is asked.
#include "platform/console_window.hpp"

namespace zt {

ConsoleWindowFacts console_window_facts()
{
    return {};
}

} // namespace zt
