#include "platform/buffered_writer.hpp"

#include "platform/byte_stream.hpp"
#include "platform/file_io.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace zt {
namespace {

// Records each write, so a test can see where the output was flushed; fails the writes it is
// told to.
class RecordingSink final : public ByteSink {
public:
    bool write(std::string_view bytes) override
    {
        writes.emplace_back(bytes);
        return writes.size() != fail_write;
    }
    std::vector<std::string> writes;
    std::size_t fail_write = 0; // the number of the write that fails, from 1; 0 for none
};

// Blocks of 64 bytes hold both lines; blocks of 5 cut the text wherever a block fills, on a
// terminal as elsewhere.
TEST(BufferedWriter, FlushesEachLineOnATerminalAndBlocksOtherwise)
{
    struct Case {
        std::size_t buffer;
        std::vector<std::string> on_terminal;
        std::vector<std::string> on_pipe;
    };
    const std::vector<Case> cases = {
        {64, {"one\n", "two\n"}, {"one\ntwo\n"}},
        {5, {"one\n", "two\n"}, {"one\nt", "wo\n"}},
    };
    for (const Case& c : cases) {
        RecordingSink terminal;
        RecordingSink pipe;
        {
            BufferedWriter on_terminal(terminal, true, c.buffer);
            BufferedWriter on_pipe(pipe, false, c.buffer);
            for (BufferedWriter* out : {&on_terminal, &on_pipe}) {
                out->put("one");
                out->end_line();
                out->put_line("two");
            }
        }
        EXPECT_EQ(terminal.writes, c.on_terminal) << "blocks of " << c.buffer;
        EXPECT_EQ(pipe.writes, c.on_pipe) << "blocks of " << c.buffer;
    }
}

// A write that fails and a later one that gets through still leave the writer failed, so the
// run that owns it cannot report success over the lost text.
TEST(BufferedWriter, StaysFailedOnceAWriteFailed)
{
    RecordingSink sink;
    sink.fail_write = 1;
    BufferedWriter out(sink, true);
    out.put_line("lost");
    EXPECT_TRUE(out.failed());
    out.put_line("would get through");
    out.flush();
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(sink.writes, (std::vector<std::string>{"lost\n"}));
}

TEST(BufferedWriter, TakesTextLongerThanItsBuffer)
{
    StringSink sink;
    const std::string text(200000, 'x');
    {
        BufferedWriter out(sink, false);
        out.put(text);
        out.put_number(-32768);
        out.put_number(std::uint64_t{18446744073709551615u});
    }
    EXPECT_EQ(sink.text(), text + "-3276818446744073709551615");
}

// Writers of a few bytes against the default one: the same text whatever the buffer, no block
// larger than the buffer but for a reservation that outgrows it, and lines flushed on a terminal.
TEST(BufferedWriter, WritesTheSameTextWithABufferOfAnySize)
{
    const std::array<std::uint8_t, 16> record{0x00, 0x21, 0x61, 0x25, 0x10, 0x78, 0x01, 0x25,
                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xAB};
    // A line of the record's groups, written in place as the echo is.
    const auto put_record_line = [&record](BufferedWriter& out) {
        out.put_line_of<48>([&record](char* line) { write_hex_groups(line, record); });
    };
    const auto write_all = [&put_record_line](BufferedWriter& out) {
        out.put("ab");
        put_record_line(out);
        out.put_number(-2147483647 - 1);
        out.end_line();
        out.put_line(std::string(100, 'z'));
        put_record_line(out);
    };
    StringSink whole;
    {
        BufferedWriter out(whole, false);
        write_all(out);
    }
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{49},
                                   std::size_t{50}, std::size_t{51}}) {
        for (const bool terminal : {false, true}) {
            RecordingSink sink;
            {
                BufferedWriter out(sink, terminal, size);
                write_all(out);
            }
            std::string text;
            for (const std::string& block : sink.writes) {
                text += block;
                // Only one reservation, made whole, may outgrow the buffer.
                const bool reservation = block == hex_text(record) + " \n";
                EXPECT_TRUE(block.size() <= size || reservation)
                    << block.size() << " bytes from a buffer of " << size;
                if (terminal && block.find('\n') != std::string::npos) {
                    EXPECT_EQ(block.find('\n'), block.size() - 1) << "a buffer of " << size;
                }
            }
            EXPECT_EQ(text, whole.text()) << "a buffer of " << size;
        }
    }
}

// The table of four-character groups against printf's "%02X " for every byte value, in every
// place of a line: the overlapping stores must leave each group whole.
TEST(HexGroups, WriteEveryByteAsPrintfDoes)
{
    std::vector<std::uint8_t> bytes(256);
    std::string expected;
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        bytes[b] = static_cast<std::uint8_t>(b);
        std::array<char, 8> group{};
        std::snprintf(group.data(), group.size(), "%02X ", static_cast<unsigned>(b));
        expected += group.data();
    }
    std::string groups(expected.size() + 1, '\0');
    write_hex_groups(groups.data(), bytes);
    groups.pop_back(); // the room behind the last group
    EXPECT_EQ(groups, expected);
    const std::string text = hex_text(bytes);
    EXPECT_EQ(text, expected.substr(0, expected.size() - 1));
    EXPECT_EQ(hex_text({}), "");
}

TEST(ReadAtMost, ReadsToTheEndOrOneBytePastTheBound)
{
    const std::string text(100000, 'a');
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{70000}}) {
        test::ChunkedSource whole(text, chunk);
        const BoundedBytes all = read_at_most(whole, text.size());
        EXPECT_EQ(all.bytes, text);
        EXPECT_FALSE(all.longer);
        // The room for the most is taken at once, for a short source too: no block grows the
        // string into a copy (on DOS there is no room for a copy of the longest image).
        test::ChunkedSource short_one("abc", chunk);
        EXPECT_GE(read_at_most(short_one, text.size()).bytes.capacity(), text.size() + 1);

        test::ChunkedSource longer(text, chunk);
        const BoundedBytes cut = read_at_most(longer, text.size() - 1);
        EXPECT_EQ(cut.bytes.size(), text.size() - 1);
        EXPECT_TRUE(cut.longer);

        // Reads that give less than they were asked for never take the reading further than one
        // byte past the bound: what the source gives behind it is left there.
        for (const std::size_t bound : {std::size_t{0}, std::size_t{10}, std::size_t{99997}}) {
            test::ChunkedSource pieces(text, chunk);
            const BoundedBytes bounded = read_at_most(pieces, bound);
            EXPECT_EQ(bounded.bytes.size(), bound) << "chunks of " << chunk << ", bound " << bound;
            EXPECT_TRUE(bounded.longer) << "chunks of " << chunk << ", bound " << bound;
            std::string left(text.size(), '\0');
            std::size_t left_size = 0;
            for (ReadResult got;
                 (got = pieces.read({left.data() + left_size, left.size() - left_size})).size !=
                 0;) {
                left_size += got.size;
            }
            EXPECT_EQ(left_size, text.size() - bound - 1)
                << "chunks of " << chunk << ", bound " << bound;
        }
    }
}

TEST(Files, OpeningRefusesWhatIsNoFileAndSaysWhy)
{
    const test::ScratchDir dir;
    test::write_file(dir / "ZT310.prg", "3 216000 0\n");
    std::filesystem::create_directory(dir / "ZT870.prg");

    File file = File::open_for_reading((dir / "ZT310.prg").string().c_str());
    ASSERT_TRUE(file.valid());
    DescriptorSource source(file.fd());
    const BoundedBytes read = read_at_most(source, 100);
    EXPECT_EQ(read.bytes, "3 216000 0\n");
    EXPECT_EQ(read.error, 0);

    errno = 0;
    EXPECT_FALSE(File::open_for_reading((dir / "missing.prg").string().c_str()).valid());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(File::open_for_reading((dir / "ZT870.prg").string().c_str()).valid());
    EXPECT_EQ(errno, EISDIR);
    errno = 0;
    EXPECT_FALSE(File::open_for_update((dir / "ZT870.prg").string().c_str()).valid());
    EXPECT_EQ(errno, EISDIR);
}

// seek_to() puts the next read at the offset given, counted from the start of the file; at its
// end, or past it, nothing more is read.
TEST(Files, SeekToPutsTheNextReadAtTheOffsetGiven)
{
    const test::ScratchDir dir;
    test::write_file(dir / "ZT310.prg", "3 216000 0\n");
    File file = File::open_for_reading((dir / "ZT310.prg").string().c_str());
    ASSERT_TRUE(file.valid());
    DescriptorSource source(file.fd());
    std::array<char, 16> block{};
    ASSERT_TRUE(seek_to(file.fd(), 2));
    ReadResult got = source.read(block);
    EXPECT_EQ(std::string_view(block.data(), got.size), "216000 0\n");
    ASSERT_TRUE(seek_to(file.fd(), 0));
    got = source.read(block);
    EXPECT_EQ(std::string_view(block.data(), got.size), "3 216000 0\n");
    ASSERT_TRUE(seek_to(file.fd(), 20));
    EXPECT_EQ(source.read(block).size, 0u);
}

// A file moved away leaves nothing behind to close: the one it went to holds the descriptor.
TEST(Files, AMovedFileIsHeldByItsNewOwnerAlone)
{
    const test::ScratchDir dir;
    test::write_file(dir / "ZT310.prg", "1 2 3\n");
    File first = File::open_for_reading((dir / "ZT310.prg").string().c_str());
    ASSERT_TRUE(first.valid());
    const int fd = first.fd();
    File second(std::move(first));
    EXPECT_FALSE(first.valid()); // NOLINT(bugprone-use-after-move): what a move leaves
    EXPECT_FALSE(first.close());
    File third;
    third = std::move(second);
    EXPECT_FALSE(second.valid()); // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(second.close());
    EXPECT_EQ(third.fd(), fd);
    EXPECT_TRUE(third.close());
    EXPECT_FALSE(third.valid());
}

TEST(Files, AReadThatFailsIsToldWithTheSystemsReason)
{
    const test::ScratchDir dir;
    test::write_file(dir / "list.prg", "1 2 3\n");
    File file = File::open_for_reading((dir / "list.prg").string().c_str());
    const int fd = file.fd();
    ASSERT_TRUE(file.close());
    DescriptorSource closed(fd); // a descriptor no longer open
    std::array<char, 16> block{};
    const ReadResult got = closed.read(block);
    EXPECT_EQ(got.size, 0u);
    EXPECT_EQ(got.error, EBADF);
    EXPECT_TRUE(got.failed());
    EXPECT_FALSE(system_message(EBADF).empty());
}

} // namespace
} // namespace zt
