/*
 * Turns an analysed channel list into the card the page prints. channel_card gathers the checksums
 * of the image bytes and a row for each placed slot, fetching the remark from the list by line
 * number. card_json then writes the finished card as text, with each row's wording from
 * card_line_text.
 */
#include "web/channel_card.hpp"

#include "inspect/sum.hpp"
#include "web/json_text.hpp"

namespace zt::web {

ChannelCard channel_card(const ListDocument& list, const ListAnalysis& analysis)
{
    ChannelCard card;
    const std::span<const std::uint8_t> image = analysis.image.bytes();
    card.image_size = image.size();
    const ImageSums sums = sums_of(image); // as ztimage sum gives them
    card.crc32 = sums.crc32;
    card.sum = sums.sum;
    for (std::size_t i = 0; i < analysis.slots.size(); ++i) {
        const SlotView& slot = analysis.slots[i];
        if (slot.kind != SlotKind::placed) {
            continue;
        }
        // Slots that are not placed are skipped but still counted, so slots[6] is channel 7 even
        // when it makes only the second row.
        CardRow row{i + 1, slot.reading, slot.line, slot.replaced, {}};
        if (slot.line >= 1 && slot.line <= list.row_count()) {
            row.remark = cells_of(list.row(static_cast<std::size_t>(slot.line - 1)))[remark_cell];
        }
        card.rows.push_back(std::move(row));
    }
    return card;
}

std::string card_line_text(const CardRow& row)
{
    std::string text = std::to_string(row.line);
    if (row.replaced != 0) {
        text += " (replaces " + std::to_string(row.replaced) + " earlier " +
                (row.replaced == 1 ? "line)" : "lines)");
    }
    return text;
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
        .field("crc32", hex_digits(card.crc32, 8))
        .field("sum", hex_digits(card.sum, 4))
        .field("imageText",
               std::string(image_file) + ", " + std::to_string(card.image_size) + " bytes")
        .field("sumText", hex_digits(card.sum, 4) + " (the bytes added up, modulo 65536)")
        .key("rows")
        .begin_array();
    // Rows keep the order they have in the card; a card without rows gives an empty array.
    for (const CardRow& row : card.rows) {
        json.begin_object()
            .field("channel", row.channel)
            .field("first", row.reading.first_value)
            .field("second", row.reading.second_value)
            .field("line", row.line)
            .field("replaced", row.replaced)
            .field("remark", row.remark)
            .field("lineText", card_line_text(row))
            .end_object();
    }
    json.end_array().end_object();
    return out;
}

} // namespace zt::web
