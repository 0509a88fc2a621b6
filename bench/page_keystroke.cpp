/*
 * Opens a list through the C interface, then replays typing into one cell of its middle row. Each
 * key sets the cell, analyses the list and asks for the windows of output for that row. Answers
 * are read through one shared result, so a field has to be taken before a later call can replace
 * it.
 */
#include "bench/page_keystroke.hpp"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

extern "C" {
const char* zt_result_data();
std::size_t zt_result_size();
void zt_open_list(const char* data, std::size_t size, const char* name, std::size_t name_size,
                  int dropped);
void zt_set_cell(std::uint32_t list, std::size_t row, std::size_t cell, const char* data,
                 std::size_t size, int fresh);
void zt_analyse();
void zt_rows(std::size_t first, std::size_t count);
void zt_diagnostics(std::size_t first, std::size_t count);
void zt_console(std::size_t first, std::size_t count);
}

namespace zt::bench {
namespace {

constexpr std::size_t window = 70; // rows in sight and around them, as the page asks

std::string_view result()
{
    return {zt_result_data(), zt_result_size()};
}

// The number after `"name":` in the last result.
std::uint64_t number_field(std::string_view name)
{
    const std::string key = "\"" + std::string(name) + "\":";
    const std::string_view text = result();
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) {
        throw std::runtime_error("no field " + std::string(name));
    }
    // Twenty characters hold the largest 64-bit number, and stoull stops at the first character
    // that is no digit.
    return std::stoull(std::string(text.substr(at + key.size(), 20)));
}

void answer_windows(std::size_t row)
{
    // The test keeps the unsigned subtraction from wrapping: row 128 gives a window from 93, row
    // 20 one from 0.
    const std::size_t first = row > window / 2 ? row - window / 2 : 0;
    zt_rows(first, window);
    zt_diagnostics(0, window);
    zt_console(first, window);
}

} // namespace

PageDriver::PageDriver(std::string_view list)
{
    const std::string_view name = "ZT310.prg";
    zt_open_list(list.data(), list.size(), name.data(), name.size(), 0);
    zt_analyse();
    // Both numbers come from the analysis result, so they are read before answer_windows asks for
    // other output.
    rows_ = number_field("rows");
    list_ = number_field("list");
    row_ = rows_ / 2;
    answer_windows(row_);
}

void PageDriver::keystroke(std::size_t key)
{
    // The second value of the row typed anew: "1450", "14500", "145000", over and over.
    static constexpr std::string_view texts[] = {"1450", "14500", "145000"};
    // Only key 0 counts as fresh; key 3 writes "1450" again, but as a continued edit.
    type(2, texts[key % 3], key == 0);
}

void PageDriver::channel_keystroke(std::size_t key)
{
    // The channel typed anew: "7", "77", "177", over and over.
    static constexpr std::string_view texts[] = {"7", "77", "177"};
    type(0, texts[key % 3], key == 0);
}

void PageDriver::type(std::size_t cell, std::string_view text, bool fresh)
{
    zt_set_cell(static_cast<std::uint32_t>(list_), row_, cell, text.data(), text.size(),
                fresh ? 1 : 0);
    zt_analyse();
    answer_windows(row_);
}

std::string example_list()
{
    std::ifstream file(ZT_EXAMPLE_LIST, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + std::string(ZT_EXAMPLE_LIST));
    }
    // Binary mode and stream buffer iterators keep every byte, line ends and blanks included.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace zt::bench
