// The channel list reader over arbitrary bytes. Whatever the bytes, it ends, and what it
// delivers holds to the reader's rules: entry n comes from line n, so there are never more
// entries than lines; the same bytes give the same entries however the reads are cut; the CRs
// and whatever follows a byte 26 make no difference; and an entry depends on nothing after its
// own line.
#include "channels/channel_list_reader.hpp"
#include "fuzz/fuzz_support.hpp"

#include <array>
#include <vector>

namespace {

using zt::ChannelEntry;
using zt::ChannelListReader;
using zt::ListEnd;
using zt::fuzz::require;

struct Reading {
    std::vector<ChannelEntry> entries;
    ListEnd end = ListEnd::not_ended;
    std::size_t lines = 0;
};

Reading read_list(std::string_view bytes, std::size_t piece)
{
    // One reader for every reading: open() must start it afresh each time.
    static ChannelListReader list;
    zt::fuzz::PieceSource source(bytes, piece);
    list.open(source);
    Reading reading;
    while (const auto entry = list.next_entry()) {
        reading.entries.push_back(*entry);
    }
    reading.end = list.end_reason();
    reading.lines = list.line_number();
    require(!list.next_entry(), "an ended list stays ended");
    list.close();
    return reading;
}

bool operator==(const Reading& a, const Reading& b)
{
    return a.entries == b.entries && a.end == b.end && a.lines == b.lines;
}

bool text_ran_out(ListEnd end)
{
    return end == ListEnd::end_of_file || end == ListEnd::ctrl_z;
}

void check_ending(std::string_view bytes, const std::string& text, const Reading& whole)
{
    require(whole.end != ListEnd::not_ended, "the reader says why the list ended");
    require(whole.entries.size() <= zt::fuzz::line_ends(bytes) + 1,
            "no more entries than line ends plus one");
    require(whole.lines <= zt::fuzz::line_ends(text) + 1, "no more lines than the text holds");
    // Every line looked at is an entry, except the one that ended the list.
    require(whole.lines == whole.entries.size() + (text_ran_out(whole.end) ? 0 : 1),
            "entry n comes from line n");
    const bool has_ctrl_z = bytes.find('\x1a') != std::string_view::npos;
    require(whole.end != ListEnd::ctrl_z || has_ctrl_z, "a byte 26 end needs a byte 26");
    require(whole.end != ListEnd::end_of_file || !has_ctrl_z,
            "the text of a list with a byte 26 ends there");
}

void check_same_in_any_pieces(std::string_view bytes, const Reading& whole)
{
    for (const std::size_t piece : std::array<std::size_t, 4>{1, 2, 7, 61}) {
        require(read_list(bytes, piece) == whole, "the same bytes give the same entries");
    }
}

void check_text_rules(const std::string& text, const Reading& whole)
{
    const Reading clean = read_list(text, text.size() + 1);
    require(clean.entries == whole.entries && clean.lines == whole.lines,
            "CRs and what follows a byte 26 change nothing");

    // Cut after the line of entry n, the list gives the first n entries and ends with the text.
    for (const std::size_t n : {whole.entries.size(), whole.entries.size() / 2}) {
        const Reading cut = read_list(zt::fuzz::first_lines(text, n), text.size() + 1);
        require(cut.end == ListEnd::end_of_file, "a cut list ends with its text");
        require(cut.entries.size() == n &&
                    std::equal(cut.entries.begin(), cut.entries.end(), whole.entries.begin()),
                "an entry depends on nothing after its line");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = zt::fuzz::as_text(data, size);
    const std::string text = zt::fuzz::text_of(bytes);
    const Reading whole = read_list(bytes, bytes.size() + 1);
    check_ending(bytes, text, whole);
    check_same_in_any_pieces(bytes, whole);
    check_text_rules(text, whole);
    return 0;
}
