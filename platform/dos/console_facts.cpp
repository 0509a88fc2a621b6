// The console's facts on DOS: the program runs on the one screen there is, which stays when it
// ends, so no window is held, and nothing is asked.
#include "platform/console_window.hpp"

namespace zt {

ConsoleWindowFacts console_window_facts()
{
    return {};
}

} // namespace zt
