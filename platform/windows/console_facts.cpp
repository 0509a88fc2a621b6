// The console's facts on Windows, asked of the console itself.
#include "platform/console_window.hpp"

#include "platform/file_io.hpp"

#include <array>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

namespace zt {

namespace {

// Whether the handle behind a C runtime descriptor is a console: only a console has a mode. A
// pipe, a file and the NUL device all fail here, although _isatty() takes NUL for a terminal.
bool descriptor_is_console(int fd)
{
    DWORD mode = 0;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return ::GetConsoleMode(handle, &mode) != 0;
}

} // namespace

ConsoleWindowFacts console_window_facts()
{
    // The list is only counted: the count is returned whole even when it does not fit.
    std::array<DWORD, 2> process_ids{};
    return {.windows = true,
            .processes_on_console =
                ::GetConsoleProcessList(process_ids.data(), static_cast<DWORD>(process_ids.size())),
            .input_is_console = descriptor_is_console(standard_input),
            .output_is_console = descriptor_is_console(standard_output)};
}

} // namespace zt
