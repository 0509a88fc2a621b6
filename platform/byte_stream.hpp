// Byte sources and sinks: the seams through which the program meets its console and its files.
//
// The run reads and writes only through these, so a test can hand it bytes in memory and look at
// what comes out, while the program itself uses standard input, standard output and files of the
// current directory. Nothing here translates any byte: line ends and the byte 26 are the
// business of the readers above.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zt {

// Delivers bytes front to back. read() fills part of `into` and returns how many bytes it stored;
// 0 means the end, and a failure to read counts as the end.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(std::span<char> into) = 0;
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
    std::size_t read(std::span<char> into) override;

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

} // namespace zt
