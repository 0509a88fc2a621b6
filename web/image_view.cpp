/*
 * Turns images into the texts the page shows by running the inspection functions on writers that
 * collect in memory, and words the result of a comparison. The views share one helper that gathers
 * a writer's output; verdict_of needs just the ImageComparison that image_difference gives, not
 * the images.
 */
#include "web/image_view.hpp"

#include "inspect/diff.hpp"
#include "inspect/list.hpp"
#include "inspect/show.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"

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
        // The writer holds back what it has buffered, so without this flush the end of the text
        // could be missing from the sink.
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
    // The calls nest because list_image writes to both writers in one run: the inner call
    // completes the list, then the outer one gives what went to `errors`.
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
    const ImageDifferences differences = compare_images(before, after);
    for (const SlotDifference& slot : differences.slots) {
        difference.channels.push_back(slot.channel);
    }
    // Keeps the part that verdict_of reads; the slots themselves go no further than their channel
    // numbers.
    difference.comparison = differences;
    return difference;
}

namespace {

// Only 1 takes the singular, so 0 reads as "0 slots differ".
std::string count_of(std::size_t count, std::string_view one, std::string_view more)
{
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : more);
}

} // namespace

std::string verdict_of(const ImageComparison& comparison, std::string_view before_name,
                       std::string_view after_name)
{
    const std::string before(before_name);
    const std::string after(after_name);
    if (!comparison.differ()) {
        std::string text = after + " holds " + before + ": every slot is the same";
        if (comparison.blank_tail != 0) {
            text +=
                ", and the " + count_of(comparison.blank_tail, "byte past the image's end is blank",
                                        "bytes past the image's end are blank");
        }
        return text + ". Read back from the device, " + after + " says the device holds the image.";
    }
    std::string text = after + " does not hold " + before + ": ";
    // Slots and length can differ apart or together. With 3 slots, 4000 bytes after and 4096
    // before, the text reads "3 slots differ, and NEW is 4000 bytes long, OLD 4096".
    if (comparison.differing_slots != 0) {
        text += count_of(comparison.differing_slots, "slot differs", "slots differ");
    }
    if (comparison.before_length != comparison.after_length) {
        text += comparison.differing_slots != 0 ? ", and " : "";
        text += after + " is " + count_of(comparison.after_length, "byte", "bytes") + " long, " +
                before + " " + std::to_string(comparison.before_length);
    }
    return text + ". Read back from the device, " + after +
           " says the device does not hold the image: burn again and compare again.";
}

} // namespace zt::web
