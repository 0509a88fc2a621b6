#include "ztimage/diff.hpp"

#include "image/image_slots.hpp"
#include "ztimage/text.hpp"

#include <algorithm>
#include <string>

namespace zt {

namespace {

std::optional<Slot> slot_at(const ImageSlots& slots, std::size_t index)
{
    return index < slots.size() ? std::optional<Slot>(slots[index]) : std::nullopt;
}

bool same_slot(const std::optional<Slot>& a, const std::optional<Slot>& b)
{
    return a && b && std::equal(a->bytes.begin(), a->bytes.end(), b->bytes.begin(), b->bytes.end());
}

std::string reading_or_absent(const std::optional<Slot>& slot)
{
    return slot ? slot_text(*slot) : "absent";
}

} // namespace

ImageDifferences compare_images(std::span<const std::uint8_t> before,
                                std::span<const std::uint8_t> after)
{
    const ImageSlots old_slots(before);
    const ImageSlots new_slots(after);
    ImageDifferences differences;
    differences.before_length = before.size();
    differences.after_length = after.size();
    for (std::size_t i = 0; i < std::max(old_slots.size(), new_slots.size()); ++i) {
        SlotDifference slot{i + 1, slot_at(old_slots, i), slot_at(new_slots, i)};
        if (!same_slot(slot.before, slot.after)) {
            differences.slots.push_back(slot);
        }
    }
    return differences;
}

int diff_images(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                BufferedWriter& out)
{
    const ImageDifferences differences = compare_images(before, after);
    for (const SlotDifference& slot : differences.slots) {
        out.put_line("channel " + std::to_string(slot.channel) + ": " +
                     reading_or_absent(slot.before) + " -> " + reading_or_absent(slot.after));
    }
    if (differences.before_length != differences.after_length) {
        out.put_line("length: " + count_of(differences.before_length, "byte") + " -> " +
                     count_of(differences.after_length, "byte"));
    }
    return differences.differ() ? 1 : 0;
}

} // namespace zt
