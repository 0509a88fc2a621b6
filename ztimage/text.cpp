#include "ztimage/text.hpp"

namespace zt {

std::string hex_text(std::span<const std::uint8_t> bytes)
{
    static constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t b : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

std::string reading_text(const SlotReading& reading)
{
    return std::to_string(reading.first_value) + ' ' + std::to_string(reading.second_value);
}

std::string slot_text(const Slot& slot)
{
    switch (slot.kind) {
    case SlotKind::blank:
        return "blank";
    case SlotKind::placed:
        return reading_text(slot.reading);
    case SlotKind::malformed:
        break;
    }
    return "malformed (" + hex_text(slot.bytes) + ")";
}

std::string count_of(std::uint64_t count, std::string_view word)
{
    std::string text = std::to_string(count) + ' ' + std::string(word);
    if (count != 1) {
        text += 's';
    }
    return text;
}

void put_line(ConsoleOutput& out, std::string_view text)
{
    out.put(text);
    out.end_line();
}

void complain(ConsoleOutput& errors, std::string_view name, std::string_view message)
{
    errors.put("ztimage: ");
    errors.put(name);
    errors.put(": ");
    put_line(errors, message);
}

} // namespace zt
