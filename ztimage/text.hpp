// The few ways ztimage writes bytes, readings and counts, shared by its subcommands.
#pragma once

#include "run/console.hpp"
#include "ztimage/decode.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zt {

// "F0 F1 FC": upper-case hex pairs, one space between, as ztprog echoes records.
std::string hex_text(std::span<const std::uint8_t> bytes);

// "433125 145000": the first value, then the second, as a list line gives them.
std::string reading_text(const SlotReading& reading);

// A slot in a word or two: its reading, "blank", or "malformed (F0 ...)".
std::string slot_text(const Slot& slot);

// "1 line", "2 lines": the count and the word, with an "s" unless the count is 1.
std::string count_of(std::uint64_t count, std::string_view word);

// Writes `text` and a line end.
void put_line(ConsoleOutput& out, std::string_view text);

// Writes "ztimage: NAME: MESSAGE" and a line end: a finding or a failure about one file.
void complain(ConsoleOutput& errors, std::string_view name, std::string_view message);

} // namespace zt
