// A whole conversion of arbitrary list bytes into an image in memory, held to what the plain
// reader of the list's rules (fuzz/plain_list_reader.hpp) says it must give: one echo line per
// entry with the entry's record, the image that placing those records plainly makes (4096
// blank bytes, a slot past them lengthening the image, the last entry for a channel winning),
// and one warning per entry whose channel has no slot; then, when the list ends at a line that
// is no entry with anything but blanks, CR and LF on it or behind it before a byte 26, a last
// warning naming that line, and when that is the first line and it shows the list saved as
// UTF-16 or with a byte-order mark, a line that says so; else, when anything but blanks, CR, LF
// and bytes 26 stands behind the first byte 26, a last warning naming that byte 26's line; and
// the report with the count. With the
// reader's and the writers' buffers of their default sizes, and of a few bytes that the input
// chooses (its first byte).
#include "convert/conversion.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/plain_list_reader.hpp"

#include <algorithm>
#include <string>
#include <tuple>

namespace {

using zt::fuzz::require;

const zt::Model& model = zt::models.front();

struct Expected {
    std::string image = std::string(4096, '\xFF');
    std::string echo;
    std::string warnings;
};

// Whether the list ends early, worked out from the bytes: the ending line is found by counting
// LFs, and everything from its start to a byte 26 or the end is looked at.
bool ends_early(std::string_view bytes, const zt::ListEnding& ending)
{
    switch (ending.reason) {
    case zt::ListEnd::end_of_file:
    case zt::ListEnd::ctrl_z:
    case zt::ListEnd::read_error:
        return false;
    default:
        break;
    }
    std::size_t at = 0;
    for (std::uint64_t line = 1; line < ending.line; ++line) {
        at = bytes.find('\n', at) + 1;
    }
    for (; at < bytes.size() && bytes[at] != '\x1a'; ++at) {
        const char c = bytes[at];
        if (c != ' ' && c != '\t' && c != '\v' && c != '\f' && c != '\r' && c != '\n') {
            return true;
        }
    }
    return false;
}

// The line of the first byte 26 when anything but blanks, CR, LF and bytes 26 stands behind it;
// else 0.
std::uint64_t cut_line(std::string_view bytes)
{
    const std::size_t ctrl_z = bytes.find('\x1a');
    if (ctrl_z == std::string_view::npos) {
        return 0;
    }
    for (std::size_t at = ctrl_z + 1; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c != ' ' && c != '\t' && c != '\v' && c != '\f' && c != '\r' && c != '\n' &&
            c != '\x1a') {
            return static_cast<std::uint64_t>(std::count(
                       bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(ctrl_z), '\n')) +
                   1;
        }
    }
    return 0;
}

// What the first line shows of how a list that ends early there was saved: UTF-16 when the
// file begins with FF FE or FE FF, or a NUL byte stands on the line before its LF and any byte
// 26 (and within the 64 KiB the conversion looks at behind where the reader stopped); a
// byte-order mark when it begins with EF BB BF.
std::string encoding_line(std::string_view bytes, const zt::ListEnding& ending)
{
    const std::size_t line_end = std::min(bytes.find('\n'), bytes.find('\x1a'));
    const std::string_view line = bytes.substr(0, line_end);
    const std::size_t nul = line.find('\0');
    const std::string name(model.list_file);
    if (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF") ||
        (nul != std::string_view::npos && nul < ending.offset + 65536)) {
        return name + ": this list is saved as UTF-16 text, which ztprog cannot read; save it as "
                      "plain text (ANSI, or UTF-8 without a byte-order mark)\n";
    }
    if (line.starts_with("\xEF\xBB\xBF")) {
        return name + ": this list begins with a byte-order mark, which ztprog cannot read; save "
                      "it without one (ANSI, or UTF-8 without a byte-order mark)\n";
    }
    return {};
}

Expected expected_of(std::string_view bytes, const zt::fuzz::PlainReading& reading)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    Expected e;
    for (const zt::fuzz::PlainLine& line : reading.lines) {
        const zt::ChannelRecord record = zt::encode_channel(line.entry);
        for (const std::uint8_t b : record) {
            e.echo += digits[b >> 4];
            e.echo += digits[b & 0x0F];
            e.echo += ' ';
        }
        e.echo += '\n';
        const int channel = line.entry.channel;
        if (channel < 1 || channel > 2048) {
            e.warnings += std::string(model.image_file) + ": channel " + std::to_string(channel) +
                          " has no slot; its record was not stored\n";
            continue;
        }
        const auto at = static_cast<std::size_t>(channel - 1) * 16;
        if (e.image.size() < at + 16) {
            e.image.resize(at + 16, '\xFF');
        }
        e.image.replace(at, 16, reinterpret_cast<const char*>(record.data()), 16);
    }
    if (ends_early(bytes, reading.ending)) {
        e.warnings += std::string(model.list_file) + ":" + std::to_string(reading.ending.line) +
                      ": the list ends here: this line and the rest of the file are not read\n";
        if (reading.ending.line == 1) {
            e.warnings += encoding_line(bytes, reading.ending);
        }
    } else if (const std::uint64_t line = cut_line(bytes); line != 0) {
        e.warnings += std::string(model.list_file) + ":" + std::to_string(line) +
                      ": the list ends here at a byte 26 (Ctrl+Z): the rest of the file is not "
                      "read\n";
    }
    e.echo += "\n" + std::string(model.name) +
              ": Processing Succesfully Completed !\nChannels Programmed: " +
              std::to_string(reading.lines.size()) + "\n";
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = zt::fuzz::as_text(data, size);
    const zt::fuzz::PlainReading reading = zt::fuzz::read_plainly(bytes);
    const Expected expected = expected_of(bytes, reading);
    const std::size_t small = zt::fuzz::small_buffer_size(bytes);
    const zt::ConversionBuffers default_buffers;
    const zt::ConversionBuffers small_buffers{small, small};
    // Read whole, and in pieces, so that the buffer is refilled under lines of every length.
    for (const auto& [buffers, piece] :
         {std::tuple{&default_buffers, size + 1}, std::tuple{&default_buffers, std::size_t{7}},
          std::tuple{&small_buffers, size + 1}, std::tuple{&small_buffers, std::size_t{7}}}) {
        zt::fuzz::PieceSource source(bytes, piece);
        const auto conversion = zt::convert_in_memory(source, model, *buffers);
        require(conversion->end.programmed_count == reading.lines.size(), "every entry is counted");
        require(conversion->entries.size() == reading.lines.size(), "every entry is given");
        for (std::size_t i = 0; i < reading.lines.size(); ++i) {
            require(conversion->entries[i].line == reading.lines[i].number &&
                        conversion->entries[i].channel == reading.lines[i].entry.channel,
                    "each entry is given with its line and channel");
        }
        require(conversion->console == expected.echo,
                "each entry's record is echoed, in list order, then the report");
        const auto image = conversion->image.bytes();
        require(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()) ==
                    expected.image,
                "the image holds the last record for each channel, blank elsewhere");
        require(conversion->warnings == expected.warnings,
                "one warning for each channel with no slot, naming it, then the early end or the "
                "byte 26 that cuts the list");
    }
    return 0;
}
