// What a file given to the page is, before it is read as a list or an image: a list (or at least
// text), text saved as UTF-16, a file that is no text (a picture, a program), or an image; and
// what the page says of one that it does not take.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zt::web {

// What a file given as a list is, before it is read as one.
enum class ListFileKind : std::uint8_t {
    text,   // a list, or at least text: read it
    utf16,  // text saved as UTF-16 ("Unicode"), which no reader of lists takes
    binary, // NUL bytes or many control characters: a picture, a program, an archive
    image,  // a channel image
};
ListFileKind kind_of_list_file(std::span<const std::uint8_t> bytes);

// Why a file given as an image is none, or nothing when it may be one.
enum class ImageFileKind : std::uint8_t { image, empty, too_long, no_slot_fits };
ImageFileKind kind_of_image_file(std::span<const std::uint8_t> bytes);

// What the page says about a file that it does not take (`kind` is not text or image).
std::string refusal_of_list(std::string_view name, ListFileKind kind);
std::string refusal_of_image(std::string_view name, ImageFileKind kind,
                             std::span<const std::uint8_t> bytes);

} // namespace zt::web
