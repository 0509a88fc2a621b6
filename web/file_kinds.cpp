/*
 * Sorts a file's raw bytes into a kind before they are read as a list or an image, and words the
 * page's refusal. A list file is tested for a UTF-16 mark, then by the list reader itself, then as
 * an image, and last by counting bytes; an image file goes by length, then by its slots. The
 * refusals take the kind already found and are empty for an accepted one.
 */
#include "web/file_kinds.hpp"

#include "channels/channel_list_reader.hpp"
#include "image/image_slots.hpp"
#include "platform/byte_stream.hpp"
#include "platform/text_bytes.hpp"

#include <algorithm>
#include <memory>

namespace zt::web {

namespace {

// White space and the end-of-text byte occur in ordinary lists, so they do not count; nor do bytes
// from 128 up, which UTF-8 and code pages use for letters.
bool is_control(std::uint8_t b)
{
    return (b < 0x20 && !text_bytes::is_white(b) && b != text_bytes::end_of_text) || b == 0x7F;
}

// Whether the reader takes at least one entry from `bytes`, as ztprog would.
bool reads_an_entry(std::span<const std::uint8_t> bytes)
{
    MemorySource source(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto reader = std::make_unique<ChannelListReader>();
    reader->open(source);
    const bool entry = reader->next_entry().has_value();
    reader->close();
    return entry;
}

} // namespace

ListFileKind kind_of_list_file(std::span<const std::uint8_t> bytes)
{
    // The size test guards the two reads. A file of nothing but FF bytes has no such mark and goes
    // on to the image test.
    if (bytes.size() >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        return ListFileKind::utf16;
    }
    if (reads_an_entry(bytes)) {
        return ListFileKind::text; // whatever else it holds, ztprog takes a list from it
    }
    // Must come before the byte counts: 4096 bytes of 255 are an image, yet their share of high
    // bytes would make them binary.
    if (looks_like_an_image(bytes)) {
        return ListFileKind::image;
    }
    // Text holds no NUL, a few stray control characters at most, and hardly a byte 254 or 255,
    // which UTF-8 never holds and a code page seldom.
    const auto head = bytes.first(std::min<std::size_t>(bytes.size(), 1u << 20));
    // Compares with a sixteenth without dividing: in 32 bytes, 2 matches give 32, which is not
    // above 32, and 3 give 48, which is.
    const auto share = [&](auto is) {
        return 16 * static_cast<std::size_t>(std::count_if(head.begin(), head.end(), is));
    };
    // The NUL search covers the whole file, the shares just the first 1 MiB. An empty file has no
    // NUL and compares 0 > 0, so it ends as text.
    if (std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) != bytes.end() ||
        share(is_control) > head.size() ||
        share([](std::uint8_t b) { return b >= 0xFE; }) > head.size()) {
        return ListFileKind::binary;
    }
    return ListFileKind::text;
}

ImageFileKind kind_of_image_file(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) {
        return ImageFileKind::empty;
    }
    if (bytes.size() > largest_image_size) {
        return ImageFileKind::too_long;
    }
    return looks_like_an_image(bytes) ? ImageFileKind::image : ImageFileKind::no_slot_fits;
}

std::string refusal_of_list(std::string_view name, ListFileKind kind)
{
    const std::string file(name);
    switch (kind) {
    case ListFileKind::utf16:
        return file + " is saved as UTF-16 (\"Unicode\"), which ztprog does not read. Save the "
                      "list as plain text (ANSI or UTF-8) and open it again.";
    case ListFileKind::image:
        return file + " is a channel image, not a list. Open it with \"Open image\"; \"Edit as "
                      "list\" then turns it into a list.";
    case ListFileKind::binary:
        return file + " is not a channel list: it holds bytes that no text holds (NUL bytes or "
                      "control characters), as a picture or a program does. A list is plain text, "
                      "one channel a line.";
    case ListFileKind::text:
        break;
    }
    return {};
}

std::string refusal_of_image(std::string_view name, ImageFileKind kind,
                             std::span<const std::uint8_t> bytes)
{
    const std::string file(name);
    switch (kind) {
    case ImageFileKind::empty:
        return file + " is empty: a channel image holds " + std::to_string(blank_image_size) +
               " bytes or more.";
    case ImageFileKind::too_long:
        return file + " is longer than any channel image (" + std::to_string(largest_image_size) +
               " bytes): it is no image.";
    case ImageFileKind::no_slot_fits:
        // The list test runs here just to choose the hint, which is why the bytes are passed in.
        if (kind_of_list_file(bytes) == ListFileKind::text) {
            return file + " is not a channel image: no slot of it is blank or a record. It looks "
                          "like text: to read it as a list, open it with \"Open list\".";
        }
        return file + " is not a channel image: no slot of it is blank or a record.";
    case ImageFileKind::image:
        break;
    }
    return {};
}

} // namespace zt::web
