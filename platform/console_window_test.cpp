/*
 * Tests the choice to hold a console window and the wait for Enter, both without a real console:
 * the facts are made by hand, and input and output stay in memory. A failing table row names
 * itself by its label or its input. The wait is judged by its prompt and by what it leaves unread,
 * which rest_of() collects from the same source afterwards.
 */
#include "platform/console_window.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace zt {
namespace {

TEST(HoldsConsoleWindow, OnlyAWindowOfItsOwnWithBothStreamsOnIt)
{
    // Only the first row meets all four conditions. The rows {true, 2, true, true}, {true, 1,
    // false, true}, {true, 1, true, false} and {false, 1, true, true} each break just one, so a
    // check that got lost would show.
    const struct {
        bool windows;
        unsigned processes;
        bool input_is_console;
        bool output_is_console;
        bool held;
        const char* how_started;
    } cases[] = {
        {true, 1, true, true, true, "double-clicked: a window of its own"},
        {true, 2, true, true, false, "from cmd or PowerShell, which shares the console"},
        {true, 3, true, true, false, "from a batch file: cmd and the batch's cmd share it"},
        {true, 0, true, true, false, "no console process list at all"},
        {true, 1, false, true, false, "a window of its own, input from a pipe or a file"},
        {true, 1, true, false, false, "a window of its own, output to a pipe or a file"},
        {true, 1, false, false, false, "a window of its own, both streams redirected"},
        {true, 2, false, false, false, "a script's pipes on a shared console"},
        {true, 0, false, false, false, "detached, with pipes (a service, a test runner)"},
        {false, 1, true, true, false, "POSIX: never, whatever the rest says"},
        {false, 0, true, true, false, "POSIX terminal"},
    };
    for (const auto& c : cases) {
        const ConsoleWindowFacts facts{c.windows, c.processes, c.input_is_console,
                                       c.output_is_console};
        EXPECT_EQ(holds_console_window(facts), c.held) << c.how_started;
    }
}

// What is left of the input after the wait, read a byte at a time.
std::string rest_of(ByteSource& in)
{
    std::string rest;
    std::array<char, 1> byte{};
    while (in.read(byte).size == 1) {
        rest += byte[0];
    }
    return rest;
}

TEST(WaitForEnter, PromptsThenReadsUpToTheFirstLineEndOnly)
{
    // The byte 26 stands in a literal of its own because a hex escape takes in every hex digit
    // behind it, here the "af" of "after".
    const struct {
        std::string_view input;
        std::string_view left;
    } cases[] = {
        {"\r\n", ""},
        {"\n", ""},
        {"typed ahead\r\nsecond line\n", "second line\n"},
        {"", ""},
        {"no line end", ""},
        {"\x1a"
         "after Ctrl-Z\n",
         "after Ctrl-Z\n"},
    };
    for (const auto& c : cases) {
        MemorySource in(c.input);
        StringSink out;
        wait_for_enter(out, in);
        EXPECT_EQ(out.text(), "Press Enter to close this window.") << c.input;
        EXPECT_EQ(rest_of(in), c.left) << c.input;
    }
}

} // namespace
} // namespace zt
