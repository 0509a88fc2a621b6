/*
 * Compares two images slot by slot and hands each differing slot to a callback. The callback form
 * of compare_images() does the walk; the collecting overload and diff_images() both go through it,
 * so they find the same differences. Blank bytes that `after` holds past the end of `before` are
 * measured first and kept out of the walk.
 */
#include "ztimage/diff.hpp"

#include "image/image_slots.hpp"
#include "ztimage/text.hpp"

#include <algorithm>
#include <string>

namespace zt {

namespace {

// The bounds check comes first because ImageSlots takes only an index below its size().
std::optional<Slot> slot_at(const ImageSlots& slots, std::size_t index)
{
    return index < slots.size() ? std::optional<Slot>(slots[index]) : std::nullopt;
}

bool same_slot(const std::optional<Slot>& a, const std::optional<Slot>& b)
{
    // Lengths count as well as bytes: a slot cut short to a single FF is not the same as sixteen
    // of them.
    return a && b && std::equal(a->bytes.begin(), a->bytes.end(), b->bytes.begin(), b->bytes.end());
}

std::string reading_or_absent(const std::optional<Slot>& slot)
{
    return slot ? slot_text(*slot) : "absent";
}

// How many bytes `after` holds past the end of `before` when they are all blank; else 0.
std::size_t blank_tail(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after)
{
    // An empty `before` has no blank tail, so every slot of `after` is then reported as a
    // difference.
    if (before.empty() || after.size() <= before.size()) {
        return 0;
    }
    const auto tail = after.subspan(before.size());
    return std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == blank_byte; })
               ? tail.size()
               : 0;
}

} // namespace

ImageComparison compare_images(std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after,
                               const Callback<SlotDifference>& each)
{
    ImageComparison comparison;
    comparison.before_length = before.size();
    comparison.after_length = after.size();
    comparison.blank_tail = blank_tail(before, after);
    const ImageSlots old_slots(before);
    // Cutting the tail can leave a short last slot that matches: 17 bytes against 33 with a blank
    // tail of 16 leaves 17 on both sides.
    const ImageSlots new_slots(after.first(after.size() - comparison.blank_tail));
    // Going up to the larger size visits slots that only one image has; the other side is then
    // absent.
    for (std::size_t i = 0; i < std::max(old_slots.size(), new_slots.size()); ++i) {
        const SlotDifference slot{i + 1, slot_at(old_slots, i), slot_at(new_slots, i)};
        if (!same_slot(slot.before, slot.after)) {
            ++comparison.differing_slots;
            each(slot);
        }
    }
    return comparison;
}

ImageDifferences compare_images(std::span<const std::uint8_t> before,
                                std::span<const std::uint8_t> after)
{
    ImageDifferences differences;
    // The cast assigns only the ImageComparison part, so the slots the callback has gathered stay
    // in place.
    static_cast<ImageComparison&>(differences) = compare_images(
        before, after, [&](const SlotDifference& slot) { differences.slots.push_back(slot); });
    return differences;
}

int diff_images(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                std::string_view after_name, BufferedWriter& out)
{
    const ImageComparison differences =
        compare_images(before, after, [&out](const SlotDifference& slot) {
            out.put_line("channel " + std::to_string(slot.channel) + ": " +
                         reading_or_absent(slot.before) + " -> " + reading_or_absent(slot.after));
        });
    // A blank tail already accounts for the difference in length, so the length line is left out.
    if (differences.blank_tail != 0) {
        out.put(after_name);
        out.put_line(": " + count_of(differences.blank_tail, "byte") +
                     " past the image's end, all blank (0xFF)");
    } else if (differences.before_length != differences.after_length) {
        out.put_line("length: " + count_of(differences.before_length, "byte") + " -> " +
                     count_of(differences.after_length, "byte"));
    }
    return differences.differ() ? 1 : 0;
}

} // namespace zt
