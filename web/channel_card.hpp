// The channel card: what the page prints for the bench beside the programmer. One row for each
// channel the image holds, in channel order, with the values its record reads back as, the line
// of the list that gave it and that line's remark; and the image's checksums, to hold the bytes
// burned against the bytes downloaded.
//
//   channel  first value  second value  remark        line
//   1        433125       145000        club repeater 1
//   7        216000       0                           9     (line 3 gave channel 7 too)
#pragma once

#include "channels/channel_record.hpp"
#include "web/list_analysis.hpp"
#include "web/list_document.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt::web {

struct CardRow {
    std::size_t channel = 0;
    RecordReading reading;      // what the slot's record reads back as
    std::uint64_t line = 0;     // the line of the list whose record the slot holds
    std::uint64_t replaced = 0; // how many earlier lines gave the same channel
    std::string remark;         // that line's remark, as the reader finds it in the line
};

struct ChannelCard {
    std::vector<CardRow> rows; // the placed slots, in channel order
    std::size_t image_size = 0;
    std::uint32_t crc32 = 0;
    std::uint16_t sum = 0;
};

// The card of `list`, from what `analysis` (of the same list) made of it.
ChannelCard channel_card(const ListDocument& list, const ListAnalysis& analysis);

// What the card says of a row's line: "9", or "9 (replaces 1 earlier line)".
std::string card_line_text(const CardRow& row);

// The card as JSON for the page, with the names it is printed under:
// {"model", "listName", "imageFile", "counts", "imageSize", "crc32", "sum", "imageText",
// "sumText", "rows": [{"channel", "first", "second", "line", "replaced", "remark", "lineText"}]};
// the CRC-32 as eight hexadecimal digits and the sum as four, both in capitals; "imageText",
// "sumText" and "lineText" what the card prints of the image, the sum and each row's line.
std::string card_json(const ChannelCard& card, std::string_view model, std::string_view list_name,
                      std::string_view image_file, std::string_view counts);

} // namespace zt::web
