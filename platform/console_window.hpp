// The console window that a double-click opens for ztprog.exe alone, and which Windows closes the
// moment the program ends, before its report can be read: such a window is held until Enter.
//
// Only that window is held. A console that was open before (cmd, PowerShell, a batch file) has
// other processes on it; a pipe or a file on standard input or output means a script is reading
// or writing; POSIX systems have no such window. In each of those cases nothing is printed and
// nothing is read.
#pragma once

#include "platform/byte_stream.hpp"

#include <string_view>

namespace zt {

inline constexpr std::string_view close_window_prompt = "Press Enter to close this window.";

// What the decision looks at.
struct ConsoleWindowFacts {
    bool windows = false;              // the system is Windows
    unsigned processes_on_console = 0; // processes attached to this console; 0 for none
    bool input_is_console = false;     // standard input is that console
    bool output_is_console = false;    // standard output is that console
};

// True only for a window opened for this process alone: on Windows, one process on the console,
// standard input and output both on it.
[[nodiscard]] bool holds_console_window(const ConsoleWindowFacts& facts);

// The facts of this process's console, asked of the system (Windows); elsewhere `windows` is
// false and nothing is asked.
[[nodiscard]] ConsoleWindowFacts console_window_facts();

// Prints the close prompt, with no line end, and reads `in` up to and with the first LF, or to a
// byte 26 or the end of the input, whichever comes first.
void wait_for_enter(ByteSink& out, ByteSource& in);

// wait_for_enter() on standard output and input when holds_console_window() says so for this
// process; otherwise nothing.
void hold_window_opened_for_this_run();

} // namespace zt
