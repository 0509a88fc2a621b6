// The conversion: a channel list read into an image. Every entry is encoded, its record echoed
// as a line of hex groups and placed in the channel's slot, and counted; a channel without a
// slot is echoed and counted, and a warning names it. When the list ends early, at a line that
// is no entry with text on it or behind it, a last warning names that line:
//
//   F1 F2 F3 F4 F5 FC F3 F0 F1 F0 F0 F0 F0 FC F3 F0        the echo, one line per entry
//   ZT310.bin: channel 0 has no slot; its record was not stored           a warning
//   ZT310.prg:41: the list ends here: this line and the rest of the file are not read
//
// or, when it does not end early but a byte 26 cuts text off it (two lists joined into one file,
// the first ending in its byte 26), a last warning names the line of that byte 26:
//
//   ZT310.prg:41: the list ends here at a byte 26 (Ctrl+Z): the rest of the file is not read
//
// and, when the early end is at its first line and the list was saved as UTF-16 or with a
// byte-order mark, one more line that says so:
//
//   ZT310.prg: this list is saved as UTF-16 text, which ztprog cannot read; save it as plain
//   text (ANSI, or UTF-8 without a byte-order mark)                  (one line)
//
// The report closes what ztprog prints after the conversion:
//
//   (a blank line)
//   ZT310: Processing Succesfully Completed !
//   Channels Programmed: 40
//
// convert_list() streams a list of any length into an image on disk or in memory;
// convert_in_memory() is the whole of it on a list in memory, for the page, the fuzz harnesses,
// the benchmarks and the tests.
#pragma once

#include "channels/channel_list_reader.hpp"
#include "channels/channel_record.hpp"
#include "channels/list_end.hpp"
#include "channels/record_echo.hpp"
#include "convert/models.hpp"
#include "image/image_file.hpp"
#include "platform/buffer_sizes.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt {

// How a conversion ended.
struct ConversionEnd {
    std::uint64_t programmed_count = 0; // the entries read, each echoed and counted
    ListEnding ending;                  // why the list ended, as the reader says
    // The line at which the list ends early, as the last warning names it; 0 when the list
    // simply ends.
    std::uint64_t early_end_line = 0;
    // The line of the byte 26 that cuts text off a list that does not end early, as the last
    // warning names it; else 0.
    std::uint64_t cut_line = 0;
    // The errno of a failure to read on behind the end of the list, as far as ztprog looks there
    // (the list's own failure is the ending's); 0 when none.
    int rest_error = 0;
};

// Prints the record's 16 bytes as "%02X " groups, byte 0 first, and a line end.
inline void echo_record(BufferedWriter& out, const ChannelRecord& record)
{
    constexpr std::size_t echo_width = 3 * std::tuple_size_v<ChannelRecord>;
    out.put_line_of<echo_width>([&record](char* line) { write_record_groups(line, record); });
}

// Writes "NAME.bin: channel N has no slot; its record was not stored" and a line end.
void warn_no_slot(BufferedWriter& warnings, std::string_view image_name, std::int16_t channel);

// Writes "NAME.prg:LINE: the list ends here: this line and the rest of the file are not read"
// and a line end.
void warn_early_end(BufferedWriter& warnings, std::string_view list_name, std::uint64_t line);

// Writes "NAME.prg:LINE: the list ends here at a byte 26 (Ctrl+Z): the rest of the file is not
// read" and a line end.
void warn_cut_at_ctrl_z(BufferedWriter& warnings, std::string_view list_name, std::uint64_t line);

// Writes "NAME.prg: " and the advice for a list saved as UTF-16 or with a byte-order mark
// (encoding_advice), and a line end.
void warn_encoding(BufferedWriter& warnings, std::string_view list_name, ListEncoding encoding);

// Prints the blank line, the completion line and the count line.
void print_report(BufferedWriter& out, std::string_view model_name, std::uint64_t programmed_count);

// After the list's end: how it ends (see channels/list_end.hpp), read from the rest of the list
// through `block` as far as ztprog must know whether it ends early or is cut at a byte 26 and,
// when it ends at its first line, in what form the list was saved.
EndOfList end_of_list(ChannelListReader& list, std::span<char> block);
// The same for `ending`, the reader's or one of the same list (whose read_rest() `list` gives).
// A failure to read on leaves known what was known before it, and its errno in `error` (0 when
// the rest could be read).
EndOfList end_of_list(ChannelListReader& list, const ListEnding& ending, std::span<char> block);
EndOfList end_of_list(ChannelListReader& list, const ListEnding& ending, std::span<char> block,
                      int& error);

// The warnings that close a conversion, of the list's end as decided: the early end, and then
// how the list was saved when that is its first line; or else the byte 26 that cuts it. Gives
// the line at which it ends early, or 0.
std::uint64_t warn_end(BufferedWriter& warnings, const Model& model, const EndOfList& decided);

// After the list's end: the line at which it ends early, or 0. It ends early at a line that is
// no entry (a blank line, a line that does not begin with a number, one with fewer than three
// numbers) when that line or one after it holds, before the end of the file or a byte 26,
// anything but blanks, CR and LF. The end of the file, a byte 26 and a read error end no list
// early; neither does a failure to read what lies behind the end. Reads the rest of the list
// through `block` as far as it must.
std::uint64_t early_end_line(ChannelListReader& list, std::span<char> block);

// How much of the rest of a list early_end_line() looks at in one read in convert_list().
inline constexpr std::size_t rest_block_size = 512;

// Reads every entry of the list in order: encodes it, echoes its record on `echo`, places the
// record in the image (an ImageFile, or ImageBytes in memory) and counts it, warning on
// `warnings` of a channel without a slot and, last, of an early end. `on_entry` (called with
// the const ListLine& of each entry, after it was placed) lets a caller see where each entry
// stands. The list's ending() says why it ended.
template <typename Image, typename OnEntry>
ConversionEnd convert_list(ChannelListReader& list, Image& image, BufferedWriter& echo,
                           BufferedWriter& warnings, const Model& model, OnEntry&& on_entry)
{
    std::uint64_t programmed_count = 0;
    list.read_entries([&](const ListLine& line) {
        const ChannelRecord record = encode_channel(line.entry);
        echo_record(echo, record);
        if (!image.place_record(line.entry.channel, record)) [[unlikely]] {
            warn_no_slot(warnings, model.image_file, line.entry.channel);
        }
        ++programmed_count;
        on_entry(line);
    });
    ConversionEnd end{programmed_count, list.ending(), 0, 0, 0};
    std::array<char, rest_block_size> block; // only the bytes read into it are looked at
    const EndOfList decided = end_of_list(list, end.ending, block, end.rest_error);
    end.early_end_line = warn_end(warnings, model, decided);
    end.cut_line = decided.cut_line();
    return end;
}

template <typename Image>
ConversionEnd convert_list(ChannelListReader& list, Image& image, BufferedWriter& echo,
                           BufferedWriter& warnings, const Model& model)
{
    return convert_list(list, image, echo, warnings, model, [](const ListLine&) {});
}

// An entry of the list as the conversion took it: the line it stands on and its channel.
struct ConvertedEntry {
    std::uint64_t line = 0;
    std::int16_t channel = 0;

    bool operator==(const ConvertedEntry&) const = default;
};

// The whole conversion of a list in memory: what ztprog writes and prints of it.
struct Conversion {
    ImageBytes image;
    std::string console;                 // the echo lines, then the report
    std::string warnings;                // what ztprog writes to standard error
    std::vector<ConvertedEntry> entries; // every entry in list order
    ConversionEnd end;
};

// The sizes of the buffers of a conversion in memory: the reader's and the writers'. Any sizes
// convert a list alike; small ones let short lists reach their edges.
struct ConversionBuffers {
    std::size_t list = list_buffer_size;
    std::size_t writer = writer_buffer_size;
};

// Converts the list that `list` delivers for `model`, in memory. The result is large (it holds
// the longest image), and so on the heap.
std::unique_ptr<Conversion> convert_in_memory(ByteSource& list, const Model& model,
                                              const ConversionBuffers& buffers = {});
std::unique_ptr<Conversion> convert_in_memory(std::string_view list, const Model& model,
                                              const ConversionBuffers& buffers = {});

} // namespace zt
