#include "web/image_view.hpp"

#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"
#include "ztimage/diff.hpp"
#include "ztimage/list.hpp"
#include "ztimage/show.hpp"

#include <charconv>
#include <memory>

namespace zt::web {

namespace {

// Runs `write` on a writer (64 KiB, so kept off the stack) and gives what it wrote.
template <typename Write> std::string written(Write write)
{
    StringSink sink;
    {
        const auto writer = std::make_unique<BufferedWriter>(sink, false);
        write(*writer);
        writer->flush();
    }
    return sink.text();
}

} // namespace

std::string shown_image(std::span<const std::uint8_t> image)
{
    return written([&](BufferedWriter& out) { show_image(image, false, out); });
}

ListedImage listed_image(std::span<const std::uint8_t> image, std::string_view name)
{
    ListedImage listed;
    listed.complaints = written([&](BufferedWriter& errors) {
        listed.list = written([&](BufferedWriter& out) { list_image(image, name, out, errors); });
    });
    return listed;
}

ImageDifference image_difference(std::span<const std::uint8_t> before,
                                 std::span<const std::uint8_t> after, std::string_view after_name)
{
    ImageDifference difference;
    difference.text =
        written([&](BufferedWriter& out) { diff_images(before, after, after_name, out); });
    // Each differing slot has a line "channel N: ...".
    constexpr std::string_view lead = "channel ";
    std::string_view text = difference.text;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        const std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        std::size_t channel = 0;
        if (line.starts_with(lead)) {
            const char* digits = line.data() + lead.size();
            const auto [end, error] = std::from_chars(digits, line.data() + line.size(), channel);
            if (error == std::errc() && end != digits && end != line.data() + line.size() &&
                *end == ':') {
                difference.channels.push_back(channel);
            }
        }
    }
    return difference;
}

} // namespace zt::web
