// The programming run: asks for the model, turns its channel list into its image, echoes every
// record and reports the count.
//
//   Select 1 for ZT310 or 2 for ZT870 - 1
//   F1 F2 F3 F4 F5 FC F3 F0 F1 F0 F0 F0 F0 FC F3 F0        one echo line per entry
//
//   ZT310: Processing Succesfully Completed !
//   Channels Programmed: 1
//
// The files are ZT310.prg and ZT310.bin (or ZT870.*) in the current directory. The run's status
// is 0 when the image was written and reported, 1 otherwise: no model chosen, a list that could
// not be opened or read to its end, an image that could not be written, console text lost.
#pragma once

#include "channels/channel_list_reader.hpp"
#include "channels/channel_record.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/standard_streams.hpp"
#include "run/console_input.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zt {

inline constexpr std::string_view prompt_text = "Select 1 for ZT310 or 2 for ZT870 - ";

enum ExitStatus : int { exit_success = 0, exit_failure = 1 };

// The whole run on the process's standard streams, with the files of the current directory.
int run_programming();
// The same run on the given streams; the files are still those of the current directory.
int run_programming(const StandardStreams& streams);

// Prompts until an answer of 1 or 2 and gives "ZT310" or "ZT870"; nothing when the input ends
// first.
std::optional<std::string_view> ask_model(BufferedWriter& out, ConsoleInput& in);

// The answer's number: blanks (space, TAB) skipped, one optional sign, then decimal digits,
// gathered modulo 65536 and read as signed 16 bits; 0 when there are no digits.
std::int16_t parse_answer(std::string_view answer);

// parse_answer() one character at a time, so that an answer line of any length is read in a
// few bytes of room: take() every character of the line in order, then value().
class AnswerNumber {
public:
    void take(char c);
    [[nodiscard]] std::int16_t value() const;

private:
    enum class Stage : std::uint8_t { blanks, digits, done };

    Stage stage_ = Stage::blanks;
    bool negative_ = false;
    std::uint16_t digits_ = 0;
};

// Writes "NAME.bin: channel N has no slot; its record was not stored" and a line end.
void warn_no_slot(BufferedWriter& warnings, std::string_view image_name, std::int16_t channel);

// Prints the record's 16 bytes as "%02X " groups, byte 0 first, and a line end.
inline void echo_record(BufferedWriter& out, const ChannelRecord& record)
{
    out.put_hex_line(std::span<const std::uint8_t, std::tuple_size_v<ChannelRecord>>(record));
}

// Prints the blank line, the completion line and the count line.
void print_report(BufferedWriter& out, std::string_view model_name, std::uint64_t programmed_count);

// Reads every entry of the list in order: encodes it, echoes its record, places the record in
// the image (an ImageFile, or ImageBytes in memory) and counts it. A channel without a slot is
// echoed and counted, and a warning names it. Gives the number of entries read; the list's
// ending() then says why it ended.
template <typename Image>
std::uint64_t convert_list(ChannelListReader& list, Image& image, BufferedWriter& out,
                           BufferedWriter& warnings, std::string_view image_name)
{
    std::uint64_t programmed_count = 0;
    list.read_entries([&](const ListLine& line) {
        const ChannelRecord record = encode_channel(line.entry);
        echo_record(out, record);
        if (!image.place_record(line.entry.channel, record)) [[unlikely]] {
            warn_no_slot(warnings, image_name, line.entry.channel);
        }
        ++programmed_count;
    });
    return programmed_count;
}

} // namespace zt
