#include "web/image_view.hpp"

#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"
#include "ztimage/diff.hpp"
#include "ztimage/list.hpp"
#include "ztimage/show.hpp"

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
    for (const SlotDifference& slot : compare_images(before, after).slots) {
        difference.channels.push_back(slot.channel);
    }
    return difference;
}

} // namespace zt::web
