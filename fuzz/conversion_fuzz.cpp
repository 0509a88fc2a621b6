// A whole conversion of arbitrary list bytes into an image in memory, checked against what the
// image promises: its length is 4096, or 16 times the highest placed channel from 257 to 2048;
// every slot is blank or a well-formed record, and it is the record of the last entry that names
// it; one echo line per entry counted, and one warning per entry whose channel has no slot.
#include "channels/channel_list_reader.hpp"
#include "fuzz/fuzz_support.hpp"
#include "image/image_file.hpp"
#include "run/programming_run.hpp"

#include <array>
#include <vector>

namespace {

using zt::ChannelEntry;
using zt::ChannelRecord;
using zt::fuzz::require;

constexpr std::string_view image_name = "ZT310.bin";

struct Conversion {
    zt::ImageBytes image;
    std::uint64_t count = 0;
    std::string echo;
    std::string warnings;
};

void convert(std::string_view bytes, Conversion& result)
{
    static zt::ChannelListReader list;
    zt::MemorySource source(bytes);
    list.open(source);
    zt::StringSink echo;
    zt::StringSink warnings;
    {
        zt::ConsoleOutput out(echo, false);
        zt::ConsoleOutput warn(warnings, false);
        result.count = zt::convert_list(list, result.image, out, warn, image_name);
    }
    list.close();
    result.echo = echo.text();
    result.warnings = warnings.text();
}

// The entries of the list, read a second time by a reader of its own.
std::vector<ChannelEntry> entries_of(std::string_view bytes)
{
    static zt::ChannelListReader list;
    zt::fuzz::PieceSource source(bytes, 5);
    list.open(source);
    std::vector<ChannelEntry> entries;
    while (const auto entry = list.next_entry()) {
        entries.push_back(*entry);
    }
    list.close();
    return entries;
}

// The shape every record has, whatever the values: digit bytes with their upper four bits set,
// the second digit byte of each half at most F3, each half closed by FC F3 F0.
bool is_well_formed(std::span<const std::uint8_t> record)
{
    for (const std::size_t half : std::array<std::size_t, 2>{0, 8}) {
        for (std::size_t i = 0; i < 5; ++i) {
            if ((record[half + i] & 0xF0) != 0xF0) {
                return false;
            }
        }
        if (record[half + 1] > 0xF3 || record[half + 5] != 0xFC || record[half + 6] != 0xF3 ||
            record[half + 7] != 0xF0) {
            return false;
        }
    }
    return true;
}

bool is_blank(std::span<const std::uint8_t> slot)
{
    return std::all_of(slot.begin(), slot.end(), [](std::uint8_t b) { return b == 0xFF; });
}

std::size_t expected_size(const std::vector<ChannelEntry>& entries)
{
    std::size_t size = zt::blank_image_size;
    for (const ChannelEntry& e : entries) {
        if (e.channel > 256 && e.channel <= 2048) {
            size = std::max(size, static_cast<std::size_t>(e.channel) * 16);
        }
    }
    return size;
}

void check_image(std::span<const std::uint8_t> image, const std::vector<ChannelEntry>& entries)
{
    require(image.size() == expected_size(entries),
            "4096 bytes, or 16 times the highest placed channel from 257 to 2048");
    std::vector<const ChannelEntry*> last(image.size() / 16 + 1, nullptr);
    for (const ChannelEntry& e : entries) {
        if (e.channel >= 1 && e.channel <= 2048) {
            last[static_cast<std::size_t>(e.channel)] = &e;
        }
    }
    for (std::size_t channel = 1; channel * 16 <= image.size(); ++channel) {
        const auto slot = image.subspan((channel - 1) * 16, 16);
        require(is_blank(slot) || is_well_formed(slot), "a slot is blank or a well-formed record");
        if (last[channel] == nullptr) {
            require(is_blank(slot), "a slot that no entry names stays blank");
        } else {
            const ChannelRecord record = zt::encode_channel(*last[channel]);
            require(std::equal(slot.begin(), slot.end(), record.begin()),
                    "a slot holds the record of the last entry that names it");
        }
    }
}

std::string echo_line(const ChannelRecord& record)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string line;
    for (const std::uint8_t b : record) {
        line += digits[b >> 4];
        line += digits[b & 0x0F];
        line += ' ';
    }
    return line + '\n';
}

void check_console(const Conversion& c, const std::vector<ChannelEntry>& entries)
{
    require(c.count == entries.size(), "every entry is counted");
    require(zt::fuzz::line_ends(c.echo) == c.count, "one echo line per entry counted");
    require(c.echo.size() == 49 * c.count, "an echo line is 48 characters and its LF");
    std::string warnings;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ChannelRecord record = zt::encode_channel(entries[i]);
        require(is_well_formed(record), "every record is well formed");
        require(c.echo.compare(49 * i, 49, echo_line(record)) == 0,
                "the echo shows the entry's record");
        if (!zt::has_slot(entries[i].channel)) {
            warnings += std::string(image_name) + ": channel " +
                        std::to_string(entries[i].channel) +
                        " has no slot; its record was not stored\n";
        }
    }
    require(c.warnings == warnings, "one warning for each channel with no slot, naming it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = zt::fuzz::as_text(data, size);
    static Conversion conversion;
    conversion.image.clear();
    convert(bytes, conversion);
    const std::vector<ChannelEntry> entries = entries_of(bytes);
    check_image(conversion.image.bytes(), entries);
    check_console(conversion, entries);
    return 0;
}
