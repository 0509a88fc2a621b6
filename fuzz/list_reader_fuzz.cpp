// The channel list reader over arbitrary bytes, held to the plain reader of the list's rules
// (fuzz/plain_list_reader.hpp): the same entries with the same line numbers, wrapped numbers,
// stray CRs and remarks; the same ending, reason, line and offset; the same bytes behind the
// end. However the reads are cut, wherever a read fails, and with the default buffer as with one
// of a few bytes that the input chooses (its first byte), so that short inputs reach lines
// longer than the buffer.
#include "channels/channel_list_reader.hpp"
#include "fuzz/fuzz_support.hpp"
#include "fuzz/plain_list_reader.hpp"

#include <array>
#include <string>

namespace {

using zt::fuzz::require;

// The reader shows only the start of a remark on a line longer than its buffer.
void compare_line(const zt::ListLine& got, const zt::fuzz::PlainLine& want, std::size_t buffer)
{
    require(got.entry == want.entry, "the entry is the one the rules give");
    require(got.number == want.number, "the entry comes from the line the rules say");
    require(got.wrapped == want.wrapped, "the numbers that wrap are marked");
    require(got.stray_cr == want.stray_cr, "a stray CR is told where it stands");
    if (want.length <= buffer) {
        require(got.remark == want.remark, "the remark is what follows the third number");
    } else {
        require(std::string_view(want.remark).starts_with(got.remark),
                "a long remark is shown from its start");
    }
}

// On an ending line longer than the buffer the reader may stop before the byte 26 that stands
// on it, and then does not place it.
void compare_ending(const zt::ListEnding& got, const zt::fuzz::PlainReading& plain,
                    std::size_t buffer)
{
    const zt::ListEnding& want = plain.ending;
    require(got.reason == want.reason, "the list ends for the reason the rules give");
    require(got.line == want.line, "the list ends at the line the rules say");
    require(got.offset == want.offset, "the list ends at the byte the rules say");
    require(got.ctrl_z_line == want.ctrl_z_line ||
                (got.ctrl_z_line == 0 && want.reason != zt::ListEnd::ctrl_z &&
                 plain.ending_line_length > buffer),
            "a byte 26 the reader reached is placed");
    require(got.stray_cr == want.stray_cr, "a stray CR on the ending line is told");
    require(got.numbers_read == want.numbers_read, "the numbers the ending line gave are counted");
    require(got.channel == want.channel, "the channel of an ending line that has one is told");
    require(got.error == want.error, "a read error is told with its reason");
}

void compare_rest(zt::ChannelListReader& reader, const zt::fuzz::PlainReading& want)
{
    std::string rest;
    std::array<char, 4096> block{};
    int error = 0;
    for (;;) {
        const zt::ReadResult got = reader.read_rest(block);
        if (got.size == 0) {
            error = got.error;
            break;
        }
        rest.append(block.data(), got.size);
    }
    require(rest == want.rest, "what follows the end is the list's bytes from where it ended");
    require(error == want.rest_error, "a failure behind the end is told");
}

// `want` is what the rules make of `bytes` with the read at `fail_at` failing.
void read_and_compare(zt::ChannelListReader& reader, std::size_t buffer, std::string_view bytes,
                      std::size_t piece, std::size_t fail_at, const zt::fuzz::PlainReading& want)
{
    zt::fuzz::PieceSource source(bytes, piece, fail_at);
    reader.open(source);
    std::size_t n = 0;
    while (const auto line = reader.next_entry()) {
        require(n < want.lines.size(), "no entry beyond those the rules give");
        compare_line(*line, want.lines[n++], buffer);
    }
    require(n == want.lines.size(), "every entry the rules give");
    compare_ending(reader.ending(), want, buffer);
    require(!reader.next_entry(), "an ended list stays ended");
    compare_rest(reader, want);
    reader.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = zt::fuzz::as_text(data, size);
    // One reader of each size for every reading: open() must start it afresh each time.
    static zt::ChannelListReader reader;
    const std::size_t small = zt::fuzz::small_buffer_size(bytes);
    zt::ChannelListReader small_reader(small);
    constexpr std::size_t no_failure = std::string_view::npos;
    const zt::fuzz::PlainReading whole = zt::fuzz::read_plainly(bytes, no_failure);
    for (const std::size_t piece : std::array<std::size_t, 5>{size + 1, 1, 2, 7, 61}) {
        read_and_compare(reader, zt::list_buffer_size, bytes, piece, no_failure, whole);
        read_and_compare(small_reader, small, bytes, piece, no_failure, whole);
    }
    // A read that fails somewhere the input chooses, and at its very start.
    const std::size_t fail_at = size == 0 ? 0 : (data[0] * 257u + size / 2) % size;
    const zt::fuzz::PlainReading failing = zt::fuzz::read_plainly(bytes, fail_at);
    read_and_compare(reader, zt::list_buffer_size, bytes, 5, fail_at, failing);
    read_and_compare(small_reader, small, bytes, 5, fail_at, failing);
    read_and_compare(reader, zt::list_buffer_size, bytes, size + 1, 0,
                     zt::fuzz::read_plainly(bytes, 0));
    return 0;
}
