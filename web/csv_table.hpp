// A channel list as a table of comma separated values, as spreadsheets open and save it:
//
//   channel,first value,second value,remark
//   1,433125,145000,club net
//   2,216000,0,"north, on the hill"
//
// A record is a row of the list, its four fields the row's cells. Fields are separated by a
// comma, a semicolon or a TAB (the one that stands most often in the first record, outside
// quotes); a field in double quotes may hold the separator, line ends and quotes written twice.
// A first record whose first field is "channel" is a header row and no row; a UTF-8 byte-order
// mark before it is passed over. So is a header in words of its own (`Kanal;Frequenz 1;...`): a
// first record whose channel and value fields hold text that is no whole number, over a record
// whose three are whole numbers. Fields past the
// fourth stay in the remark, the separator between them. A line end inside a field becomes a
// blank, as a cell is one line.
#pragma once

#include "web/list_document.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zt::web {

struct CsvTable {
    std::vector<RowCells> rows;
    char separator = ',';
    bool header = false;
    // A header in words of its own, its fields and separators as they stand; empty for none.
    std::string header_in_own_words;
};

// Reads `text` as a table; with `find_header` false, its first record is a row like the rest.
CsvTable table_of_csv(std::string_view text, bool find_header = true);

// What the page says of a header in words of its own: that its row was taken as a header.
std::string header_taken(const CsvTable& table);

// The list's rows as a table, each row's cells as the page shows them, with a header row when
// `header`. Records end with CR LF, as spreadsheets write them.
std::string csv_of(const ListDocument& list, char separator, bool header);

// Whether a file of this name is a table rather than a list: it ends with ".csv" or ".tsv".
bool is_csv_name(std::string_view name);

} // namespace zt::web
