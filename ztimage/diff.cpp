#include "ztimage/diff.hpp"

#include "image/image_slots.hpp"
#include "ztimage/text.hpp"

#include <algorithm>
#include <string>

namespace zt {

namespace {

std::string slot_text_at(const ImageSlots& slots, std::size_t index)
{
    return index < slots.size() ? slot_text(slots[index]) : "absent";
}

bool same_slot(const ImageSlots& a, const ImageSlots& b, std::size_t index)
{
    if (index >= a.size() || index >= b.size()) {
        return false;
    }
    const auto x = a[index].bytes;
    const auto y = b[index].bytes;
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
}

} // namespace

int diff_images(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                BufferedWriter& out)
{
    const ImageSlots old_slots(before);
    const ImageSlots new_slots(after);
    bool differ = false;
    for (std::size_t i = 0; i < std::max(old_slots.size(), new_slots.size()); ++i) {
        if (!same_slot(old_slots, new_slots, i)) {
            out.put_line("channel " + std::to_string(i + 1) + ": " + slot_text_at(old_slots, i) +
                         " -> " + slot_text_at(new_slots, i));
            differ = true;
        }
    }
    if (before.size() != after.size()) {
        out.put_line("length: " + count_of(before.size(), "byte") + " -> " +
                     count_of(after.size(), "byte"));
        differ = true;
    }
    return differ ? 1 : 0;
}

} // namespace zt
