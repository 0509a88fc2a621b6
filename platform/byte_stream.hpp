// Byte sources and sinks: the seams through which the programs meet their consoles and files.
//
// The programs read and write only through these, so a test can hand them bytes in memory and
// look at what comes out, while the programs themselves use standard input, standard output and
// files. Nothing here translates any byte: line ends and the byte 26 are the business of the
// readers above.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zt {

// What one read gave: `size` bytes, or, when `size` is 0, the end of the bytes (error 0) or a
// failure to read them (error, an errno value, says which).
struct ReadResult {
    std::size_t size = 0;
    int error = 0;

    [[nodiscard]] bool failed() const { return error != 0; }
};

// Delivers bytes front to back. read() fills part of `into`, at least one byte unless it reports
// the end or a failure; a reader that has seen either asks no more.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual ReadResult read(std::span<char> into) = 0;
};

// Takes bytes. write() returns false when not all of them reached their destination.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(std::string_view bytes) = 0;
};

// A source over bytes held by the caller, who keeps them alive while it is read.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : rest_(bytes) {}
    ReadResult read(std::span<char> into) override;

private:
    std::string_view rest_;
};

// A sink that keeps everything written to it.
class StringSink final : public ByteSink {
public:
    bool write(std::string_view bytes) override;
    [[nodiscard]] const std::string& text() const { return text_; }

private:
    std::string text_;
};

// At most `limit` bytes of a source, and whether it held more.
struct BoundedBytes {
    std::string bytes;
    bool longer = false; // the source held more than `limit` bytes; `bytes` holds the first ones
    int error = 0;       // an errno value when a read failed; `bytes` is then of no use
};

// Reads `source` to its end, or until it has given one byte more than `limit`, so that no input,
// however long, takes more room or time than that. The room for the most it keeps, `limit` bytes
// and one more, is taken at once, whatever the source: a small machine has none for the copies
// that growing a string a block at a time leaves behind, and it must have room for the most.
BoundedBytes read_at_most(ByteSource& source, std::size_t limit);

} // namespace zt
