#include "inspect/diff.hpp"

#include "image/image_slots.hpp"
#include "inspect/text.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace zt {

namespace {

using SlotBytes = std::span<const std::uint8_t>;

bool all_blank(SlotBytes bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == blank_byte; });
}

// One slot's bytes, kept while the block they came from is read over.
class KeptSlot {
public:
    void keep(SlotBytes bytes)
    {
        size_ = bytes.size();
        std::copy(bytes.begin(), bytes.end(), bytes_.begin());
    }
    [[nodiscard]] SlotBytes bytes() const { return {bytes_.data(), size_}; }

private:
    std::array<std::uint8_t, slot_size> bytes_{};
    std::size_t size_ = 0;
};

// Compares two images slot by slot as their readers give the slots. Past the end of `before`,
// whether `after` differs is known only when a byte that is not blank turns up, or at the end:
// until then the slot in which `before` ends (when it is cut short) is kept, and the blank slots
// behind it are only counted, since each of them reads "absent -> blank".
class PiecewiseComparison {
public:
    explicit PiecewiseComparison(const Callback<SlotDifference>& each) : each_(each) {}

    ImageComparison run(SlotReader& before, SlotReader& after);

private:
    enum class Tail : std::uint8_t { none, pending, not_blank };

    void compare(std::size_t index, SlotBytes old_slot, SlotBytes new_slot);
    void past_the_end(std::size_t index, SlotBytes new_slot);
    void tell_pending();
    void tell(std::size_t index, SlotBytes old_slot, SlotBytes new_slot);
    static std::optional<Slot> slot_of(std::size_t index, SlotBytes bytes)
    {
        return bytes.empty() ? std::nullopt : std::optional<Slot>(decode_slot(index + 1, bytes));
    }

    const Callback<SlotDifference>& each_;
    ImageComparison comparison_;
    Tail tail_ = Tail::none;
    std::size_t before_slots_ = 0; // the slots of `before`, once it has ended
    bool cut_pending_ = false;     // the last slot of `before` is cut short and kept
    KeptSlot cut_before_;
    KeptSlot cut_after_;
    std::size_t blank_pending_ = 0; // blank slots of `after` past `before`, not yet told
};

ImageComparison PiecewiseComparison::run(SlotReader& before, SlotReader& after)
{
    for (std::size_t index = 0;; ++index) {
        const SlotBytes old_slot = before.next();
        const SlotBytes new_slot = after.next();
        if (before.error() != 0 || after.error() != 0 || (old_slot.empty() && new_slot.empty())) {
            break;
        }
        if (old_slot.empty()) {
            before_slots_ = (before.length() + slot_size - 1) / slot_size;
            past_the_end(index, new_slot);
        } else {
            compare(index, old_slot, new_slot);
        }
    }
    comparison_.before_length = before.length();
    comparison_.after_length = after.length();
    if (tail_ == Tail::pending) {
        comparison_.blank_tail = comparison_.after_length - comparison_.before_length;
        if (cut_pending_) {
            // Only as many bytes of `after` as `before` holds are compared.
            tell(before_slots_ - 1, cut_before_.bytes(),
                 cut_after_.bytes().first(cut_before_.bytes().size()));
        }
    }
    return comparison_;
}

void PiecewiseComparison::compare(std::size_t index, SlotBytes old_slot, SlotBytes new_slot)
{
    if (new_slot.size() <= old_slot.size()) {
        tell(index, old_slot, new_slot);
        return;
    }
    // `before` ends inside this slot and `after` goes on.
    before_slots_ = index + 1;
    if (!all_blank(new_slot.subspan(old_slot.size()))) {
        tail_ = Tail::not_blank;
        tell(index, old_slot, new_slot);
        return;
    }
    tail_ = Tail::pending;
    cut_pending_ = true;
    cut_before_.keep(old_slot);
    cut_after_.keep(new_slot);
}

void PiecewiseComparison::past_the_end(std::size_t index, SlotBytes new_slot)
{
    if (index != 0 && tail_ != Tail::not_blank && all_blank(new_slot)) {
        tail_ = Tail::pending;
        ++blank_pending_;
        return;
    }
    tell_pending();
    tail_ = Tail::not_blank;
    tell(index, {}, new_slot);
}

// Tells the slots held back past the end of `before`, now that `after` is no blank read-back.
void PiecewiseComparison::tell_pending()
{
    static constexpr std::array<std::uint8_t, slot_size> blank_slot = [] {
        std::array<std::uint8_t, slot_size> bytes{};
        bytes.fill(blank_byte);
        return bytes;
    }();
    if (cut_pending_) {
        cut_pending_ = false;
        tell(before_slots_ - 1, cut_before_.bytes(), cut_after_.bytes());
    }
    for (std::size_t i = 0; i < blank_pending_; ++i) {
        tell(before_slots_ + i, {}, blank_slot);
    }
    blank_pending_ = 0;
}

// Hands the slot on when its two sides differ; an empty side lies past the end of its image.
void PiecewiseComparison::tell(std::size_t index, SlotBytes old_slot, SlotBytes new_slot)
{
    if (!old_slot.empty() &&
        std::equal(old_slot.begin(), old_slot.end(), new_slot.begin(), new_slot.end())) {
        return;
    }
    ++comparison_.differing_slots;
    each_(SlotDifference{index + 1, slot_of(index, old_slot), slot_of(index, new_slot)});
}

std::string reading_or_absent(const std::optional<Slot>& slot)
{
    return slot ? slot_text(*slot) : "absent";
}

// Consecutive slots past the end of OLD that are blank in NEW: two or more are one line,
// "channels 257-1250: absent -> blank", so that a read-back of a whole chip with one stray byte
// far behind the image gives a few lines, not one for each slot.
class BlankRun {
public:
    [[nodiscard]] bool empty() const { return count_ == 0; }
    // Begins a run with `slot` when it is such a slot.
    void start(const SlotDifference& slot)
    {
        if (absent_then_blank(slot)) {
            first_ = slot.channel;
            count_ = 1;
        }
    }
    // Takes `slot` into the run when it goes on with it; false when it does not.
    bool extend(const SlotDifference& slot)
    {
        if (count_ == 0 || slot.channel != first_ + count_ || !absent_then_blank(slot)) {
            return false;
        }
        ++count_;
        return true;
    }
    // Writes the run's line, and ends it.
    void write(BufferedWriter& out)
    {
        if (count_ == 1) {
            out.put_line("channel " + std::to_string(first_) + ": absent -> blank");
        } else if (count_ > 1) {
            out.put_line("channels " + std::to_string(first_) + "-" +
                         std::to_string(first_ + count_ - 1) + ": absent -> blank");
        }
        count_ = 0;
    }

private:
    static bool absent_then_blank(const SlotDifference& slot)
    {
        return !slot.before && slot.after && slot.after->kind == SlotKind::blank;
    }

    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

std::string_view chars_of(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A slot's bytes as they stand in `image`, the image it was read from.
void point_into(std::optional<Slot>& slot, std::span<const std::uint8_t> image)
{
    if (slot) {
        slot->bytes = image.subspan((slot->channel - 1) * slot_size, slot->bytes.size());
    }
}

} // namespace

ImageComparison compare_images(SlotReader& before, SlotReader& after,
                               const Callback<SlotDifference>& each)
{
    return PiecewiseComparison(each).run(before, after);
}

ImageComparison compare_images(std::span<const std::uint8_t> before,
                               std::span<const std::uint8_t> after,
                               const Callback<SlotDifference>& each, std::size_t block_size)
{
    MemorySource old_source(chars_of(before));
    MemorySource new_source(chars_of(after));
    SlotReader old_slots(old_source, block_size);
    SlotReader new_slots(new_source, block_size);
    return compare_images(old_slots, new_slots, [&](const SlotDifference& slot) {
        SlotDifference in_images = slot;
        point_into(in_images.before, before);
        point_into(in_images.after, after);
        each(in_images);
    });
}

ImageDifferences compare_images(std::span<const std::uint8_t> before,
                                std::span<const std::uint8_t> after, std::size_t block_size)
{
    ImageDifferences differences;
    static_cast<ImageComparison&>(differences) = compare_images(
        before, after, [&](const SlotDifference& slot) { differences.slots.push_back(slot); },
        block_size);
    return differences;
}

int diff_images(SlotReader& before, SlotReader& after, std::string_view after_name,
                BufferedWriter& out)
{
    BlankRun run;
    const ImageComparison differences =
        compare_images(before, after, [&](const SlotDifference& slot) {
            if (run.extend(slot)) {
                return;
            }
            run.write(out);
            run.start(slot);
            if (run.empty()) {
                out.put_line("channel " + std::to_string(slot.channel) + ": " +
                             reading_or_absent(slot.before) + " -> " +
                             reading_or_absent(slot.after));
            }
        });
    run.write(out);
    if (before.error() != 0 || after.error() != 0) {
        return 1; // the lengths are those of what was read before the failure
    }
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

int diff_images(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                std::string_view after_name, BufferedWriter& out)
{
    MemorySource old_source(chars_of(before));
    MemorySource new_source(chars_of(after));
    SlotReader old_slots(old_source);
    SlotReader new_slots(new_source);
    return diff_images(old_slots, new_slots, after_name, out);
}

} // namespace zt
