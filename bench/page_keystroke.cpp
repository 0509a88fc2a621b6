#include "bench/page_keystroke.hpp"

#include "web/page_operations.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
const std::uint8_t* zt_result_data(std::size_t index);
std::size_t zt_result_size(std::size_t index);
void zt_call(std::size_t index, const std::size_t* words, std::size_t count);
}

namespace zt::bench {
namespace {

constexpr std::size_t window = 70;            // rows in sight and around them, as the page asks
constexpr std::size_t draft_limit = 2u << 20; // the longest list the page keeps as its draft

std::string_view result()
{
    return {reinterpret_cast<const char*>(zt_result_data(0)), zt_result_size(0)};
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

// Asks for operation `name` with `arguments` (its words as its row declares them) as the
// worker asks: the rows, diagnostics and echo lines in sight around `row`.
void request(std::string_view name, std::vector<std::size_t> arguments, std::size_t row)
{
    const std::span<const web::OperationRow> operations = web::page_operations();
    const auto operation = std::find_if(
        operations.begin(), operations.end(),
        [name](const web::OperationRow& operation_row) { return operation_row.name == name; });
    if (operation == operations.end()) {
        throw std::runtime_error("no operation " + std::string(name));
    }
    const std::size_t first = row > window / 2 ? row - window / 2 : 0;
    for (const std::size_t word :
         {first, window, std::size_t{0}, window, first, window, draft_limit}) {
        arguments.push_back(word);
    }
    zt_call(static_cast<std::size_t>(operation - operations.begin()), arguments.data(),
            arguments.size());
}

std::size_t address_of(std::string_view text)
{
    return reinterpret_cast<std::size_t>(text.data());
}

} // namespace

PageDriver::PageDriver(std::string_view list)
{
    const std::string_view name = "ZT310.prg";
    request("openList", {address_of(list), list.size(), address_of(name), name.size(), 0}, 0);
    rows_ = number_field("rows");
    list_ = number_field("list");
    row_ = rows_ / 2;
    request("view", {}, row_);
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
    request("setCell", {list_, row_, cell, address_of(text), text.size(), fresh ? 1u : 0u}, row_);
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
