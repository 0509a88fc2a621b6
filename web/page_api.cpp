// The bindings of the browser page: a small C interface that the page's worker calls, over one
// list, the image made of it, and up to two opened images.
//
// Bytes come in as (pointer, size) in the module's memory. Every call that gives something back
// leaves it as its result: zt_result_data() and zt_result_size() say where it stands, valid until
// the next call. Structured results are JSON; the list's text, the image and the row flags come
// as the bytes themselves.
#include "web/image_view.hpp"
#include "web/json_text.hpp"
#include "web/list_analysis.hpp"
#include "web/list_document.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define ZT_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define ZT_EXPORT extern "C"
#endif

namespace zt::web {
namespace {

std::string_view text_at(const char* data, std::size_t size)
{
    return {data, size};
}

std::span<const std::uint8_t> bytes_at(const char* data, std::size_t size)
{
    return {reinterpret_cast<const std::uint8_t*>(data), size};
}

std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return bytes_at(text.data(), text.size());
}

struct OpenedImage {
    std::string name;
    std::string bytes;
};

// The rows that a cell edit writes over begin from the line as it stood when the edit of that
// cell began, so that a cell emptied on the way to its new text does not let the numbers behind
// it move into it.
struct EditBase {
    std::size_t row = 0;
    std::size_t cell = 0;
    std::string line;
    bool valid = false;
};

class Page {
public:
    std::string result;

    void set_model(std::string_view model) { model_ = model == "ZT870" ? "ZT870" : "ZT310"; }

    void open_list(std::string_view bytes, std::string_view name)
    {
        const ListFileKind kind = kind_of_list_file(bytes_of(bytes));
        if (kind != ListFileKind::text) {
            result = R"({"ok":false,"message":)";
            append_json_string(result, refusal_of_list(name, kind));
            result += '}';
            return;
        }
        list_.assign(std::string(bytes));
        list_name_ = name;
        base_.valid = false;
        result = R"({"ok":true})";
    }

    void new_list(std::string text)
    {
        list_.assign(std::move(text));
        list_name_.clear();
        base_.valid = false;
    }

    void set_cell(std::size_t row, std::size_t cell, std::string_view text, bool fresh)
    {
        if (row >= list_.row_count() || cell >= cell_count) {
            return;
        }
        if (fresh || !base_.valid || base_.row != row || base_.cell != cell) {
            base_ = {row, cell, std::string(list_.row(row)), true};
        }
        std::string line = with_cell(base_.line, cell, text);
        std::replace(line.begin(), line.end(), '\n', ' '); // a cell is one line
        list_.replace_row(row, line);
    }

    void paste_rows(std::size_t at, std::string_view text)
    {
        const std::vector<std::string> lines = lines_of_pasted_text(text);
        at = std::min(at, list_.row_count());
        if (lines.empty()) {
            return;
        }
        if (at < list_.row_count() && line_of_cells(cells_of(list_.row(at))).empty()) {
            list_.erase_row(at); // pasted onto an empty row: the rows take its place
        }
        list_.insert_rows(at, lines);
        base_.valid = false;
    }

    void add_row(std::size_t at)
    {
        list_.insert_rows(std::min(at, list_.row_count()), {std::string()});
        base_.valid = false;
    }

    void delete_row(std::size_t row)
    {
        if (row < list_.row_count()) {
            list_.erase_row(row);
        }
        base_.valid = false;
    }

    void move_row(std::size_t from, std::size_t to)
    {
        if (from < list_.row_count() && to < list_.row_count()) {
            list_.move_row(from, to);
        }
        base_.valid = false;
    }

    void analyse();
    void rows(std::size_t first, std::size_t count);
    void diagnostics(std::size_t first, std::size_t count);
    void console(std::size_t first, std::size_t count);
    void slots();
    void tab_separated_table();

    void open_image(std::size_t which, std::string_view bytes, std::string_view name);
    void image_report();
    void edit_image_as_list();

    [[nodiscard]] const std::string& list_text() const { return list_.text(); }
    [[nodiscard]] std::span<const std::uint8_t> image() const
    {
        return analysis_ ? analysis_->image.bytes() : std::span<const std::uint8_t>();
    }
    [[nodiscard]] std::span<const std::uint8_t> row_flags() const
    {
        return analysis_ ? std::span<const std::uint8_t>(analysis_->row_flags)
                         : std::span<const std::uint8_t>();
    }

private:
    [[nodiscard]] std::string list_name() const
    {
        return list_name_.empty() ? model_ + ".prg" : list_name_;
    }
    void append_slots(const std::vector<SlotView>& slots, const std::vector<std::size_t>& marked);

    ListDocument list_;
    std::string list_name_; // the opened file's name; empty for a list begun here
    std::string model_ = "ZT310";
    EditBase base_;
    std::unique_ptr<ListAnalysis> analysis_;
    std::vector<std::size_t> by_line_; // the diagnostics' indices, in line order
    std::array<std::optional<OpenedImage>, 2> images_;
};

void Page::analyse()
{
    const std::string name = list_name();
    analysis_ = analyse_list(list_, name, model_);
    const ListAnalysis& a = *analysis_;
    by_line_.resize(a.diagnostics.size());
    std::iota(by_line_.begin(), by_line_.end(), std::size_t{0});
    std::stable_sort(by_line_.begin(), by_line_.end(), [&](std::size_t x, std::size_t y) {
        return a.diagnostics[x].line < a.diagnostics[y].line;
    });
    result = R"({"rows":)";
    append_json_number(result, list_.row_count());
    result += R"(,"entries":)";
    append_json_number(result, a.entries);
    result += R"(,"errors":)";
    append_json_number(result, a.errors);
    result += R"(,"counts":)";
    append_json_string(result, a.counts_line);
    result += R"(,"diagnostics":)";
    append_json_number(result, a.diagnostics.size());
    result += R"(,"consoleLines":)";
    append_json_number(result, a.console_starts.size());
    result += R"(,"warningText":)";
    append_json_string(result, a.warning_text);
    result += R"(,"listName":)";
    append_json_string(result, name);
    result += R"(,"model":)";
    append_json_string(result, model_);
    result += R"(,"crlf":)";
    result += list_.line_end() == "\r\n" ? "true" : "false";
    result += '}';
}

void Page::rows(std::size_t first, std::size_t count)
{
    result = "[";
    const std::size_t end = std::min(list_.row_count(), first + count);
    for (std::size_t row = first; row < end; ++row) {
        if (row != first) {
            result += ',';
        }
        result += '[';
        for (const std::string& cell : cells_of(list_.row(row))) {
            append_json_string(result, cell);
            result += ',';
        }
        result += '[';
        if (analysis_) {
            const auto& all = analysis_->diagnostics;
            auto at = std::lower_bound(
                by_line_.begin(), by_line_.end(), row + 1,
                [&](std::size_t i, std::size_t line) { return all[i].line < line; });
            for (bool first_one = true; at != by_line_.end() && all[*at].line == row + 1;
                 ++at, first_one = false) {
                const Diagnostic& d = all[*at];
                result += first_one ? "[" : ",[";
                append_json_number(result, static_cast<unsigned>(d.severity));
                result += ',';
                append_json_string(result, std::string_view(d.text).substr(d.message_at));
                result += ']';
            }
        }
        result += "]]";
    }
    result += ']';
}

void Page::diagnostics(std::size_t first, std::size_t count)
{
    result = "[";
    if (analysis_) {
        const auto& all = analysis_->diagnostics;
        for (std::size_t i = first; i < all.size() && i < first + count; ++i) {
            result += i == first ? "[" : ",[";
            append_json_number(result, all[i].line);
            result += ',';
            append_json_number(result, static_cast<unsigned>(all[i].severity));
            result += ',';
            append_json_string(result, all[i].text);
            result += ']';
        }
    }
    result += ']';
}

void Page::console(std::size_t first, std::size_t count)
{
    result = "[";
    if (analysis_) {
        const std::string_view text = analysis_->console;
        const auto& starts = analysis_->console_starts;
        for (std::size_t i = first; i < starts.size() && i < first + count; ++i) {
            std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
            if (end != starts[i] && text[end - 1] == '\n') {
                --end;
            }
            if (i != first) {
                result += ',';
            }
            append_json_string(result, text.substr(starts[i], end - starts[i]));
        }
    }
    result += ']';
}

// [kind, first, second, line, replaced, marked] for each slot; kind 0 blank, 1 placed,
// 2 malformed.
void Page::append_slots(const std::vector<SlotView>& slots, const std::vector<std::size_t>& marked)
{
    result += '[';
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const SlotView& slot = slots[i];
        result += i == 0 ? "[" : ",[";
        append_json_number(result, static_cast<unsigned>(slot.kind));
        result += ',';
        append_json_number(result, slot.reading.first_value);
        result += ',';
        append_json_number(result, slot.reading.second_value);
        result += ',';
        append_json_number(result, slot.line);
        result += ',';
        append_json_number(result, slot.replaced);
        result += ',';
        result += std::binary_search(marked.begin(), marked.end(), i + 1) ? '1' : '0';
        result += ']';
    }
    result += ']';
}

void Page::slots()
{
    result.clear();
    append_slots(analysis_ ? analysis_->slots : std::vector<SlotView>{}, {});
}

void Page::tab_separated_table()
{
    result.clear();
    for (std::size_t row = 0; row < list_.row_count(); ++row) {
        result += tab_separated(list_.row(row));
        result += '\n';
    }
}

void Page::open_image(std::size_t which, std::string_view bytes, std::string_view name)
{
    const ImageFileKind kind = kind_of_image_file(bytes_of(bytes));
    if (kind != ImageFileKind::image) {
        result = R"({"ok":false,"message":)";
        append_json_string(result, refusal_of_image(name, kind, bytes_of(bytes)));
        result += '}';
        return;
    }
    images_[which % 2] = OpenedImage{std::string(name), std::string(bytes)};
    result = R"({"ok":true})";
}

// {"name", "show", "slots", "compare": {"name", "diff", "channels"}} of the opened images.
void Page::image_report()
{
    if (!images_[0]) {
        result = "null";
        return;
    }
    const OpenedImage& image = *images_[0];
    std::vector<std::size_t> marked;
    std::string compare;
    if (images_[1]) {
        const ImageDifference difference =
            image_difference(bytes_of(image.bytes), bytes_of(images_[1]->bytes));
        marked = difference.channels;
        compare = R"({"name":)";
        append_json_string(compare, images_[1]->name);
        compare += R"(,"diff":)";
        append_json_string(compare, difference.text);
        compare += R"(,"channels":[)";
        for (std::size_t i = 0; i < difference.channels.size(); ++i) {
            compare += i == 0 ? "" : ",";
            append_json_number(compare, difference.channels[i]);
        }
        compare += "]}";
        std::sort(marked.begin(), marked.end());
    }
    std::vector<SlotView> slots;
    for (const Slot slot : ImageSlots(bytes_of(image.bytes))) {
        slots.push_back({slot.kind, slot.reading, 0, 0});
    }
    result = R"({"name":)";
    append_json_string(result, image.name);
    result += R"(,"size":)";
    append_json_number(result, image.bytes.size());
    result += R"(,"show":)";
    append_json_string(result, shown_image(bytes_of(image.bytes)));
    result += R"(,"slots":)";
    append_slots(slots, marked);
    result += R"(,"compare":)";
    result += compare.empty() ? "null" : compare;
    result += '}';
}

void Page::edit_image_as_list()
{
    if (!images_[0]) {
        result = R"({"ok":false,"complaints":""})";
        return;
    }
    ListedImage listed = listed_image(bytes_of(images_[0]->bytes), images_[0]->name);
    new_list(std::move(listed.list));
    result = R"({"ok":true,"complaints":)";
    append_json_string(result, listed.complaints);
    result += '}';
}

Page& page()
{
    static Page the_page;
    return the_page;
}

void set_bytes_result(std::span<const std::uint8_t> bytes)
{
    page().result.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace
} // namespace zt::web

using zt::web::page;

ZT_EXPORT const char* zt_result_data()
{
    return page().result.data();
}
ZT_EXPORT std::size_t zt_result_size()
{
    return page().result.size();
}

ZT_EXPORT void zt_set_model(const char* data, std::size_t size)
{
    page().set_model(zt::web::text_at(data, size));
}
ZT_EXPORT void zt_open_list(const char* data, std::size_t size, const char* name,
                            std::size_t name_size)
{
    page().open_list(zt::web::text_at(data, size), zt::web::text_at(name, name_size));
}
ZT_EXPORT void zt_new_list()
{
    page().new_list({});
}
ZT_EXPORT void zt_set_cell(std::size_t row, std::size_t cell, const char* data, std::size_t size,
                           int fresh)
{
    page().set_cell(row, cell, zt::web::text_at(data, size), fresh != 0);
}
ZT_EXPORT void zt_paste_rows(std::size_t at, const char* data, std::size_t size)
{
    page().paste_rows(at, zt::web::text_at(data, size));
}
ZT_EXPORT void zt_add_row(std::size_t at)
{
    page().add_row(at);
}
ZT_EXPORT void zt_delete_row(std::size_t row)
{
    page().delete_row(row);
}
ZT_EXPORT void zt_move_row(std::size_t from, std::size_t to)
{
    page().move_row(from, to);
}

ZT_EXPORT void zt_analyse()
{
    page().analyse();
}
ZT_EXPORT void zt_rows(std::size_t first, std::size_t count)
{
    page().rows(first, count);
}
ZT_EXPORT void zt_diagnostics(std::size_t first, std::size_t count)
{
    page().diagnostics(first, count);
}
ZT_EXPORT void zt_console(std::size_t first, std::size_t count)
{
    page().console(first, count);
}
ZT_EXPORT void zt_slots()
{
    page().slots();
}
ZT_EXPORT void zt_tab_separated()
{
    page().tab_separated_table();
}
ZT_EXPORT void zt_list_text()
{
    zt::web::set_bytes_result(zt::web::bytes_of(page().list_text()));
}
ZT_EXPORT void zt_image()
{
    zt::web::set_bytes_result(page().image());
}
ZT_EXPORT void zt_row_flags()
{
    zt::web::set_bytes_result(page().row_flags());
}

ZT_EXPORT void zt_open_image(std::size_t which, const char* data, std::size_t size,
                             const char* name, std::size_t name_size)
{
    page().open_image(which, zt::web::text_at(data, size), zt::web::text_at(name, name_size));
}
ZT_EXPORT void zt_image_report()
{
    page().image_report();
}
ZT_EXPORT void zt_edit_image_as_list()
{
    page().edit_image_as_list();
}
