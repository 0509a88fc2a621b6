// The few ways ztimage words readings, counts and findings, shared by its subcommands.
#pragma once

#include "channels/channel_record.hpp"
#include "image/image_slots.hpp"
#include "inspect/check.hpp"
#include "inspect/count_words.hpp" // IWYU pragma: export
#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zt {

// "433125 145000": the first value, then the second, as a list line gives them.
std::string reading_text(const RecordReading& reading);

// A slot in a word or two: its reading, "blank", or "malformed (F0 ...)".
std::string slot_text(const Slot& slot);

// Writes "NAME:LINE: severity: message" and a line end: a finding of check about the list NAME.
void write_finding(BufferedWriter& out, std::string_view name, const Finding& finding);

// Writes "3 entries, 1 error, 2 warnings" and a line end: the last line of check.
void write_check_counts(BufferedWriter& out, const CheckCounts& counts);

// The check told as text: "NAME:LINE: severity: message" for each finding, then the counts
// line (none after a read error), on `report`.
CheckOutcome check_list(ByteSource& list, std::string_view name, BufferedWriter& report,
                        const CheckBufferSizes& sizes = {});

// Writes "ztimage: NAME: MESSAGE" and a line end: a finding or a failure about one file.
void complain(BufferedWriter& errors, std::string_view name, std::string_view message);

} // namespace zt
