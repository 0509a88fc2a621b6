#include "web/csv_table.hpp"

#include "channels/channel_list_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zt::web {
namespace {

TEST(CsvTable, ReadsEachSeparatorWithAndWithoutAHeader)
{
    struct Case {
        std::string text;
        char separator;
        bool header;
        std::vector<RowCells> rows;
    };
    const std::vector<Case> cases = {
        {"1,433125,145000,club\n2,216000,0\n",
         ',',
         false,
         {{"1", "433125", "145000", "club"}, {"2", "216000", "0", ""}}},
        {"Channel;First value;Second value;Remark\r\n1;433125;145000;a, b\r\n",
         ';',
         true,
         {{"1", "433125", "145000", "a, b"}}},
        {"channel\tfirst value\n3\t216000\t-125\tx\ty\n",
         '\t',
         true,
         {{"3", "216000", "-125", "x\ty"}}},
        // Quotes hold separators, line ends and quotes written twice.
        {"1,2,3,\"north, \"\"top\"\"\r\nof the hill\"\n4,5,6,\n",
         ',',
         false,
         {{"1", "2", "3", "north, \"top\" of the hill"}, {"4", "5", "6", ""}}},
        // Fields past the fourth stay in the remark; a short record leaves cells empty.
        {"1,2,3,a,b,c\n,,\n\n7\n",
         ',',
         false,
         {{"1", "2", "3", "a,b,c"}, {"", "", "", ""}, {"", "", "", ""}, {"7", "", "", ""}}},
        {"", ',', false, {}},
        {"\xef\xbb\xbf"
         "channel,first value\n1,2,3\n",
         ',',
         true,
         {{"1", "2", "3", ""}}},
        // Blanks around the first name still make a header; a TAB is no blank. (The first rows
        // are too short for a header in words of its own, so the name alone decides.)
        {"channel ,first value\n1,2,3\n", ',', true, {{"1", "2", "3", ""}}},
        {" Channel,First value\n4,5,6\n", ',', true, {{"4", "5", "6", ""}}},
        {"\tchannel,first value,second value\n1,2\n",
         ',',
         false,
         {{"\tchannel", "first value", "second value", ""}, {"1", "2", "", ""}}},
        // A CR that stands alone in a field stays in it, as in a list.
        {"6,43\r3125,145000\n", ',', false, {{"6", "43\r3125", "145000", ""}}},
    };
    for (const Case& c : cases) {
        const CsvTable table = table_of_csv(c.text);
        EXPECT_EQ(table.separator, c.separator) << c.text;
        EXPECT_EQ(table.header, c.header) << c.text;
        EXPECT_EQ(table.rows, c.rows) << c.text;
    }
}

// A header in words of its own: a first record with no number among its channel and value
// fields, over a record whose three are numbers; taken as a row when asked.
TEST(CsvTable, TakesAFirstRowInWordsOfItsOwnAsAHeader)
{
    struct Case {
        std::string text;
        std::string header; // the header's record, or "" for a first row that is a row
    };
    const std::vector<Case> cases = {
        {"Kanal;Frequenz 1;Frequenz 2;Bemerkung\n1;433125;145000;club\n",
         "Kanal;Frequenz 1;Frequenz 2;Bemerkung"},
        {"Nr,RX,TX\n 7 , 433125,-145000\n", "Nr,RX,TX"},
        {"Kanal\tA\tB\n1\t2\t3\n", "Kanal\tA\tB"},
        {"\"Kanal; Nr\";\"Frequenz\";x\n1;2;3\n", "Kanal; Nr;Frequenz;x"},
        // A first row with a number or nothing among its channel and values is a row (as the
        // page writes a line that is no entry), and so is one over a row that is no entry, and
        // a first row with nothing below it.
        {"My channels\n1,2,3\n", ""},
        {",,,notes\n1,2,3\n", ""},
        {"Kanal, ,x\n1,2,3\n", ""},
        {"Kanal;433125;x\n1;2;3\n", ""},
        {"Kanal;a;b\n1;2;x3\n", ""},
        {"Kanal;a;b\n1;2\n", ""},
        {";;;\n1;2;3\n", ""},
        {"Kanal;a;b\n", ""},
        {"1;2;3\n4;5;6\n", ""},
    };
    for (const Case& c : cases) {
        const CsvTable table = table_of_csv(c.text);
        EXPECT_EQ(table.header_in_own_words, c.header) << c.text;
        EXPECT_EQ(table.header, !c.header.empty()) << c.text;
        const CsvTable lines = table_of_csv(c.text, false);
        EXPECT_FALSE(lines.header);
        EXPECT_EQ(lines.rows.size(), table.rows.size() + (c.header.empty() ? 0u : 1u)) << c.text;
        EXPECT_EQ(header_taken(table).empty(), c.header.empty()) << c.text;
    }
    EXPECT_EQ(header_taken(table_of_csv("Kanal;Frequenz 1;Frequenz 2\n1;433125;145000\n")),
              "Took the first row, \"Kanal;Frequenz 1;Frequenz 2\", as a header and no line: its "
              "channel and value cells are no whole numbers, as those of the rows below are.");
    // The header the page writes is no header of the person's own words, and stays a header.
    const CsvTable own = table_of_csv("channel,first value\n1,2,3\n");
    EXPECT_TRUE(own.header);
    EXPECT_EQ(own.header_in_own_words, "");
    EXPECT_FALSE(table_of_csv("channel,first value\n1,2,3\n", false).header);
}

// The table the page writes without a header keeps a first line that is no entry as a row.
TEST(CsvTable, AFirstLineThatIsNoEntryIsWrittenAsARowAndReadBackAsOne)
{
    for (const std::string text : {"# my channels\n1 2 3\n",
                                   "\xef\xbb\xbf"
                                   "1 433125 145000\n2 2 3\n",
                                   "Kanal Frequenz Ablage\n1 2 3\n"}) {
        ListDocument list;
        list.assign(text);
        for (const char separator : {',', ';', '\t'}) {
            const CsvTable table = table_of_csv(csv_of(list, separator, false));
            EXPECT_FALSE(table.header) << text;
            ASSERT_EQ(table.rows.size(), 2u) << text;
            EXPECT_EQ(table.rows[0], list.cells(0)) << text;
        }
    }
}

TEST(CsvTable, AListWrittenAndReadBackReadsTheSame)
{
    const std::string text = "1 433125 145000   club, \"north\"\n"
                             "  7\t433125 -145000\n"
                             "5 433125 145000abc\n"
                             "6 43\r3125 145000\n"
                             "# my channels; all of them\n"
                             "1 2\n"
                             "\n"
                             "9 1 2 \x1a rest\n";
    ListDocument list;
    list.assign(text);
    for (const char separator : {',', ';', '\t'}) {
        for (const bool header : {false, true}) {
            const CsvTable table = table_of_csv(csv_of(list, separator, header));
            EXPECT_EQ(table.separator, separator);
            EXPECT_EQ(table.header, header);
            ListDocument back;
            back.assign_rows(table.rows);
            ASSERT_EQ(back.row_count(), list.row_count());
            for (std::size_t row = 0; row < list.row_count(); ++row) {
                EXPECT_EQ(back.cells(row), list.cells(row)) << row;
                EXPECT_EQ(split_line(back.row(row)).entry, split_line(list.row(row)).entry) << row;
            }
        }
    }
}

// A field that ends with a blank is quoted, so that a spreadsheet keeps the blank; one that
// only holds a blank inside is written as it stands.
TEST(CsvTable, QuotesAFieldThatEndsWithABlank)
{
    for (const auto& [text, csv] : std::vector<std::pair<std::string, std::string>>{
             {"1 433125 145000 club \n", "1,433125,145000,\"club \"\r\n"},
             {"1 433125 145000 a b\n", "1,433125,145000,a b\r\n"},
         }) {
        ListDocument list;
        list.assign(text);
        EXPECT_EQ(csv_of(list, ',', false), csv) << text;
    }
}

// With a header, the table begins with the names of the four cells, in their order.
TEST(CsvTable, AHeaderNamesTheCellsInTheirOrder)
{
    ListDocument list;
    list.assign("1 433125 145000 club\n");
    EXPECT_EQ(csv_of(list, ';', true),
              "channel;first value;second value;remark\r\n1;433125;145000;club\r\n");
}

// Separators between quotes are no separators: they do not count when the separator is chosen.
TEST(CsvTable, CountsNoSeparatorBetweenQuotes)
{
    const CsvTable table = table_of_csv("\"a;b;c\",2,3\n");
    EXPECT_EQ(table.separator, ',');
    EXPECT_EQ(table.rows, (std::vector<RowCells>{{"a;b;c", "2", "3", ""}}));
}

TEST(CsvTable, TablesAreToldByTheirNames)
{
    for (const auto& [name, table] :
         std::vector<std::pair<std::string, bool>>{{"plan.csv", true},
                                                   {"PLAN.CSV", true},
                                                   {"a.tsv", true},
                                                   {".csv", true},
                                                   {"ZT310.prg", false},
                                                   {"csv", false},
                                                   {"plan.csv.prg", false},
                                                   {"", false}}) {
        EXPECT_EQ(is_csv_name(name), table) << name;
    }
}

} // namespace
} // namespace zt::web
