#include "web/channel_card.hpp"

#include "web/json_text.hpp"

#include <array>

namespace zt::web {

namespace {

constexpr std::uint32_t crc_polynomial = 0xEDB88320u; // reflected 0x04C11DB7

constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1u) != 0 ? crc_polynomial ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}();

// `value` as `digits` hexadecimal digits in capitals.
std::string hex_of(std::uint32_t value, int digits)
{
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = hex[value & 0xFu];
        value >>= 4;
    }
    return text;
}

} // namespace

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) {
        crc = crc_table[(crc ^ b) & 0xFFu] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

std::uint16_t byte_sum_of(std::span<const std::uint8_t> bytes)
{
    std::uint32_t sum = 0;
    for (const std::uint8_t b : bytes) {
        sum = (sum + b) & 0xFFFFu;
    }
    return static_cast<std::uint16_t>(sum);
}

ChannelCard channel_card(const ListDocument& list, const ListAnalysis& analysis)
{
    ChannelCard card;
    const std::span<const std::uint8_t> image = analysis.image.bytes();
    card.image_size = image.size();
    card.crc32 = crc32_of(image);
    card.sum = byte_sum_of(image);
    for (std::size_t i = 0; i < analysis.slots.size(); ++i) {
        const SlotView& slot = analysis.slots[i];
        if (slot.kind != SlotKind::placed) {
            continue;
        }
        CardRow row{i + 1, slot.reading, slot.line, slot.replaced, {}};
        if (slot.line >= 1 && slot.line <= list.row_count()) {
            row.remark = cells_of(list.row(static_cast<std::size_t>(slot.line - 1)))[remark_cell];
        }
        card.rows.push_back(std::move(row));
    }
    return card;
}

std::string card_json(const ChannelCard& card, std::string_view model, std::string_view list_name,
                      std::string_view image_file, std::string_view counts)
{
    std::string out;
    JsonWriter json(out);
    json.begin_object()
        .field("model", model)
        .field("listName", list_name)
        .field("imageFile", image_file)
        .field("counts", counts)
        .field("imageSize", card.image_size)
        .field("crc32", hex_of(card.crc32, 8))
        .field("sum", hex_of(card.sum, 4))
        .key("rows")
        .begin_array();
    for (const CardRow& row : card.rows) {
        json.begin_object()
            .field("channel", row.channel)
            .field("first", row.reading.first_value)
            .field("second", row.reading.second_value)
            .field("line", row.line)
            .field("replaced", row.replaced)
            .field("remark", row.remark)
            .end_object();
    }
    json.end_array().end_object();
    return out;
}

} // namespace zt::web
