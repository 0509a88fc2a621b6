// The few ways ztimage words readings, counts and findings, shared by its subcommands.
#pragma once

#include "channels/channel_record.hpp"
#include "image/image_slots.hpp"
#include "platform/buffered_writer.hpp"
#include "ztimage/check.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zt {

// "433125 145000": the first value, then the second, as a list line gives them.
std::string reading_text(const RecordReading& reading);

// A slot in a word or two: its reading, "blank", or "malformed (F0 ...)".
std::string slot_text(const Slot& slot);

// "1 line", "2 lines": the count and the word, with an "s" unless the count is 1.
std::string count_of(std::uint64_t count, std::string_view word);

// Writes "NAME:LINE: severity: message" and a line end: a finding of check about the list NAME.
void write_finding(BufferedWriter& out, std::string_view name, const Finding& finding);

// Writes "3 entries, 1 errors, 1 warnings" and a line end: the last line of check.
void write_check_counts(BufferedWriter& out, const CheckCounts& counts);

// Writes "ztimage: NAME: MESSAGE" and a line end: a finding or a failure about one file.
void complain(BufferedWriter& errors, std::string_view name, std::string_view message);

} // namespace zt
