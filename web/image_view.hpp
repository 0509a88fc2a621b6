// What the browser page shows of an image it opened: ztimage's show, list and diff, from
// ztimage's own code, and the slots that the diff names, to be marked on the slot map.
#pragma once

#include "image/image_slots.hpp"
#include "inspect/diff.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt::web {

// `ztimage show IMAGE`: the table and its summary line.
std::string shown_image(std::span<const std::uint8_t> image);

// `ztimage list IMAGE`: the list, and what it says of the slots and the length that the list
// does not give back (its standard error).
struct ListedImage {
    std::string list;
    std::string complaints;
};
ListedImage listed_image(std::span<const std::uint8_t> image, std::string_view name);

// `ztimage diff OLD NEW` (NEW the file `after_name`), and the channels whose slots differ, in
// slot order, from the same comparison.
struct ImageDifference {
    std::string text;
    std::vector<std::size_t> channels;
    ImageComparison comparison;
};
ImageDifference image_difference(std::span<const std::uint8_t> before,
                                 std::span<const std::uint8_t> after, std::string_view after_name);

// What a comparison of the image `before` (the file `before_name`) with `after` tells a person
// to do, in one line: `after` holds the image when every slot is the same and any bytes past the
// image's end are blank; read back from a device, it says the device holds it, or that the
// image must be burnt and compared again. Two lists' images are told alike.
std::string verdict_of(const ImageComparison& comparison, std::string_view before_name,
                       std::string_view after_name);

} // namespace zt::web
