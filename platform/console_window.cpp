// The decision whether to hold the window, and the holding; the facts come from the system's own
// folder (console_facts.cpp).
#include "platform/console_window.hpp"

#include "platform/file_io.hpp"
#include "platform/text_bytes.hpp"

#include <array>

namespace zt {

bool holds_console_window(const ConsoleWindowFacts& facts)
{
    return facts.windows && facts.processes_on_console == 1 && facts.input_is_console &&
           facts.output_is_console;
}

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
