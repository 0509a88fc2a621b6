// What the fuzz harnesses share: a failed check that stops the process so libFuzzer keeps the
// input, a source that hands bytes out in pieces, and the text rules every reader of the program
// follows, written out plainly so that a harness can hold a reader to them.
#pragma once

#include "platform/byte_stream.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace zt::fuzz {

// Stops the process with the broken promise on standard error when `holds` is false. An abort,
// not an assert, so that the check stays in a release build.
inline void require(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// A buffer of 1 to 64 bytes, chosen by the input's first byte, so that inputs of a few hundred
// bytes reach every edge of a buffer: lines longer than it, numbers and CR runs cut by it.
inline std::size_t small_buffer_size(std::string_view bytes)
{
    return bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes[0]) % 64;
}

// The bytes of `text` handed out at most `piece` at a time, so that every boundary between two
// reads falls somewhere inside a line. With `fail_at` below the text's size, the read that
// would give byte `fail_at` fails instead (EIO), as a failing disk would.
class PieceSource final : public ByteSource {
public:
    PieceSource(std::string_view text, std::size_t piece,
                std::size_t fail_at = std::string_view::npos)
        : text_(text), piece_(piece), fail_at_(std::min(fail_at, text.size()))
    {
    }
    ReadResult read(std::span<char> into) override
    {
        if (at_ == fail_at_ && fail_at_ < text_.size()) {
            return {0, failure};
        }
        const std::size_t n = std::min({into.size(), fail_at_ - at_, piece_});
        if (n != 0) {
            std::memcpy(into.data(), text_.data() + at_, n);
            at_ += n;
        }
        return {n, 0};
    }

    static constexpr int failure = 5; // EIO

private:
    std::string_view text_;
    std::size_t piece_;
    std::size_t fail_at_;
    std::size_t at_ = 0;
};

// The text that the program reads out of `bytes`: everything before the first byte 26, with
// every CR taken out.
inline std::string text_of(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\x1a'));
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        if (c != '\r') {
            text.push_back(c);
        }
    }
    return text;
}

inline std::size_t line_ends(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The first `lines` lines of `text`, each with its LF; the whole text when it has fewer.
inline std::string_view first_lines(std::string_view text, std::size_t lines)
{
    std::size_t end = 0;
    for (std::size_t i = 0; i < lines && end < text.size(); ++i) {
        const std::size_t lf = text.find('\n', end);
        end = lf == std::string_view::npos ? text.size() : lf + 1;
    }
    return text.substr(0, end);
}

} // namespace zt::fuzz
