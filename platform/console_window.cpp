#include "platform/console_window.hpp"

#include "platform/file_io.hpp"
#include "platform/text_bytes.hpp"

#include <array>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#endif

namespace zt {

bool holds_console_window(const ConsoleWindowFacts& facts)
{
    return facts.windows && facts.processes_on_console == 1 && facts.input_is_console &&
           facts.output_is_console;
}

#ifdef _WIN32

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

#else

ConsoleWindowFacts console_window_facts()
{
    return {};
}

#endif

void wait_for_enter(ByteSink& out, ByteSource& in)
{
    out.write(close_window_prompt);
    std::array<char, 1> byte{};
    while (in.read(byte).size == 1 && byte[0] != text_bytes::line_feed &&
           byte[0] != text_bytes::end_of_text) {
    }
}

void hold_window_opened_for_this_run()
{
    if (!holds_console_window(console_window_facts())) {
        return;
    }
    DescriptorSink out(standard_output);
    DescriptorSource in(standard_input);
    wait_for_enter(out, in);
}

} // namespace zt
