// A whole conversion of arbitrary list bytes into an image in memory, held to what the plain
// reader of the list's rules (fuzz/plain_list_reader.hpp) says it must give: one echo line per
// entry with the entry's record, the image that placing those records plainly makes (4096
// blank bytes, a slot past them lengthening the image, the last entry for a channel winning),
// and one warning per entry whose channel has no slot. With the reader's and the writers'
// buffers of their default sizes, and of a few bytes that the input chooses (its first byte).
#include "fuzz/fuzz_support.hpp"
#include "fuzz/plain_list_reader.hpp"
#include "image/image_file.hpp"
#include "run/programming_run.hpp"

#include <string>
#include <tuple>

namespace {

using zt::fuzz::require;

constexpr std::string_view image_name = "ZT310.bin";

struct Conversion {
    zt::ImageBytes image;
    std::uint64_t count = 0;
    std::string echo;
    std::string warnings;
};

void convert(zt::ChannelListReader& list, std::size_t writer_buffer, std::string_view bytes,
             std::size_t piece, Conversion& result)
{
    zt::fuzz::PieceSource source(bytes, piece);
    list.open(source);
    zt::StringSink echo;
    zt::StringSink warnings;
    {
        zt::BufferedWriter out(echo, false, writer_buffer);
        zt::BufferedWriter warn(warnings, false, writer_buffer);
        result.count = zt::convert_list(list, result.image, out, warn, image_name);
    }
    list.close();
    result.echo = echo.text();
    result.warnings = warnings.text();
}

struct Expected {
    std::string image = std::string(4096, '\xFF');
    std::string echo;
    std::string warnings;
};

Expected expected_of(const zt::fuzz::PlainReading& reading)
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
            e.warnings += std::string(image_name) + ": channel " + std::to_string(channel) +
                          " has no slot; its record was not stored\n";
            continue;
        }
        const auto at = static_cast<std::size_t>(channel - 1) * 16;
        if (e.image.size() < at + 16) {
            e.image.resize(at + 16, '\xFF');
        }
        e.image.replace(at, 16, reinterpret_cast<const char*>(record.data()), 16);
    }
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = zt::fuzz::as_text(data, size);
    const zt::fuzz::PlainReading reading = zt::fuzz::read_plainly(bytes);
    const Expected expected = expected_of(reading);
    static zt::ChannelListReader list;
    const std::size_t small = zt::fuzz::small_buffer_size(bytes);
    zt::ChannelListReader small_list(small);
    // Read whole, and in pieces, so that the buffer is refilled under lines of every length.
    for (const auto& [reader, writer_buffer, piece] :
         {std::tuple{&list, zt::writer_buffer_size, size + 1},
          std::tuple{&list, zt::writer_buffer_size, std::size_t{7}},
          std::tuple{&small_list, small, size + 1},
          std::tuple{&small_list, small, std::size_t{7}}}) {
        static Conversion conversion;
        conversion.image.make_blank();
        convert(*reader, writer_buffer, bytes, piece, conversion);
        require(conversion.count == reading.lines.size(), "every entry is counted");
        require(conversion.echo == expected.echo, "each entry's record is echoed, in list order");
        const auto image = conversion.image.bytes();
        require(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()) ==
                    expected.image,
                "the image holds the last record for each channel, blank elsewhere");
        require(conversion.warnings == expected.warnings,
                "one warning for each channel with no slot, naming it");
    }
    return 0;
}
