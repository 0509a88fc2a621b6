/*
 * Checks the card against values written out by hand. The first three tests run a list through
 * ListDocument and ListAnalysis and then channel_card, so they also depend on how lists are read
 * and images built. The last two fill in the card or row themselves and check only the text made
 * from it.
 */
#include "web/channel_card.hpp"

#include "inspect/sum.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zt::web {
namespace {

std::unique_ptr<ListAnalysis> analyse_list(const ListDocument& list, std::string_view list_name,
                                           std::string_view model)
{
    auto analysis = std::make_unique<ListAnalysis>();
    analysis->update(list, list_name, model);
    return analysis;
}

TEST(ChannelCard, HoldsEachPlacedSlotInChannelOrderWithTheLineThatGaveIt)
{
    ListDocument list;
    list.assign("7 216000 0 first try\n"
                "1 433125 145000 club repeater\n"
                "300 433130 145000\n"
                "7 216125 0   bench  \n"
                "\n"
                "9 433125 0 never read\n");
    const auto analysis = analyse_list(list, "ZT310.prg", "ZT310");
    const ChannelCard card = channel_card(list, *analysis);
    ASSERT_EQ(card.rows.size(), 3u);
    EXPECT_EQ(card.rows[0].channel, 1u);
    EXPECT_EQ(card.rows[0].reading, (RecordReading{433125, 145000}));
    EXPECT_EQ(card.rows[0].line, 2u);
    EXPECT_EQ(card.rows[0].remark, "club repeater");
    EXPECT_EQ(card.rows[1].channel, 7u);
    EXPECT_EQ(card.rows[1].reading, (RecordReading{216125, 0}));
    EXPECT_EQ(card.rows[1].line, 4u);
    EXPECT_EQ(card.rows[1].replaced, 1u);
    // The blanks before a remark are dropped, those after it are kept.
    EXPECT_EQ(card.rows[1].remark, "bench  ");
    // What the record reads back as, which is what the device is given.
    EXPECT_EQ(card.rows[2].channel, 300u);
    EXPECT_EQ(card.rows[2].reading, (RecordReading{433125, 145000}));
    EXPECT_EQ(card.rows[2].remark, "");
    // The image reaches to the end of the highest channel's 16-byte slot: 300 * 16 = 4800 bytes.
    EXPECT_EQ(card.image_size, 300u * 16u);
    EXPECT_EQ(card.crc32, sums_of(analysis->image.bytes()).crc32);
    EXPECT_EQ(card.sum, sums_of(analysis->image.bytes()).sum);
}

// The first row and a last row without its LF give their remarks as any other.
TEST(ChannelCard, GivesTheRemarksOfTheFirstAndTheLastRow)
{
    ListDocument list;
    list.assign("5 433125 0 first\n6 433125 0 last");
    const auto analysis = analyse_list(list, "ZT310.prg", "ZT310");
    const ChannelCard card = channel_card(list, *analysis);
    ASSERT_EQ(card.rows.size(), 2u);
    EXPECT_EQ(card.rows[0].remark, "first");
    EXPECT_EQ(card.rows[1].remark, "last");
}

TEST(ChannelCard, AnEmptyListIsABlankImageWithNoRows)
{
    ListDocument list;
    const auto analysis = analyse_list(list, "ZT310.prg", "ZT310");
    const ChannelCard card = channel_card(list, *analysis);
    EXPECT_TRUE(card.rows.empty());
    EXPECT_EQ(card.image_size, 4096u);
    EXPECT_EQ(card.crc32, 0xF154670Au);
    // The same sum as 4096 bytes of 0xFF: 4096 * 255 = 1044480, less 15 * 65536, leaves 61440,
    // which is 0xF000.
    EXPECT_EQ(card.sum, 0xF000u);
}

TEST(ChannelCard, ItsJsonNamesEveryFieldAndGivesTheChecksumsInHex)
{
    ChannelCard card;
    // The quotes in the remark must come out escaped, and the negative second value with its sign.
    card.rows.push_back({5, {433125, -125}, 3, 1, "a \"b\""});
    card.image_size = 4096;
    // Both checksums begin with a zero digit, to show that they are padded to eight and four
    // digits.
    card.crc32 = 0x00ABCDEFu;
    card.sum = 0x0F0Au;
    // Two pieces use the delimiter x because their text holds a parenthesis followed by a quote,
    // which would end a plain raw string early.
    EXPECT_EQ(card_json(card, "ZT870", "plan.prg", "ZT870.bin", "1 entry"),
              R"({"model":"ZT870","listName":"plan.prg","imageFile":"ZT870.bin",)"
              R"("counts":"1 entry","imageSize":4096,"crc32":"00ABCDEF","sum":"0F0A",)"
              R"("imageText":"ZT870.bin, 4096 bytes",)"
              R"x("sumText":"0F0A (the bytes added up, modulo 65536)",)x"
              R"("rows":[{"channel":5,"first":433125,"second":-125,"line":3,"replaced":1,)"
              R"x("remark":"a \"b\"","lineText":"3 (replaces 1 earlier line)"}]})x");
}

TEST(ChannelCard, SaysHowManyEarlierLinesARowReplaces)
{
    struct Case {
        std::uint64_t line;
        std::uint64_t replaced;
        std::string text;
    };
    const Case cases[] = {{9, 0, "9"},
                          {9, 1, "9 (replaces 1 earlier line)"},
                          {12, 3, "12 (replaces 3 earlier lines)"}};
    // Channel and reading have no part in the text, so any values do.
    for (const Case& c : cases) {
        EXPECT_EQ(card_line_text({1, {}, c.line, c.replaced, {}}), c.text);
    }
}

} // namespace
} // namespace zt::web
