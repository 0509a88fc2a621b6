#include "platform/console_window.hpp"
#include "run/programming_run.hpp"

// The command line is not looked at: the program's only input is the console and its files.
int main()
{
    const int status = zt::run_programming();
    zt::hold_window_opened_for_this_run(); // a double-click's window waits for Enter
    return status;
}
