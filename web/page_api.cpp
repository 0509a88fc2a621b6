// The bindings of the browser page: a small C interface that the page's worker calls, over one
// list, the image made of it, and up to two opened images.
//
// Bytes come in as (pointer, size) in the module's memory. Every call that gives something back
// leaves it as its result: zt_result_data() and zt_result_size() say where it stands, valid until
// the next call. Structured results are JSON objects with named fields, made by one JsonWriter:
// rows, diagnostics, slots and severities by name, no mask or number that the page must know;
// zt_info() tells the models, their files and the map's shape once. The list's text and the image
// come as the bytes themselves, and only when the page asks for them (to download them).
#include "convert/models.hpp"
#include "web/channel_card.hpp"
#include "web/csv_table.hpp"
#include "web/explanations.hpp"
#include "web/image_view.hpp"
#include "web/json_text.hpp"
#include "web/list_analysis.hpp"
#include "web/list_document.hpp"
#include "web/list_editor.hpp"
#include "ztimage/sum.hpp"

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

constexpr std::string_view table_suffix = ".csv"; // the list saved as a table
constexpr std::size_t map_columns = 16;           // slots a row of the slot map shows
constexpr std::size_t narrow_map_columns = 8;     // on a screen as narrow as a phone's

// A row's worst severity by name; empty for a row without diagnostics.
std::string_view worst_name(std::uint8_t flags)
{
    const std::optional<Severity> worst = worst_severity(flags);
    return worst ? severity_name(*worst) : std::string_view();
}

// A diagnostic's fields: where it stands, how much it weighs, its kind, check's line or just
// its message, and its explanation in plain words.
void write_diagnostic(JsonWriter& json, const Diagnostic& d, bool whole_line)
{
    json.begin_object()
        .field("line", d.finding.line)
        .field("severity", severity_name(d.finding.severity))
        .field("kind", finding_kind_name(d.finding.kind))
        .field("text", whole_line ? std::string_view(d.text) : std::string_view(d.finding.message))
        .field("explanation", explanation_of(d.finding.kind))
        .end_object();
}

std::string_view how_read_name(std::uint8_t flags)
{
    constexpr std::array<std::string_view, 3> names{"entry", "ending", "unread"};
    return names[std::min<std::size_t>(flags & row_flag::how_read, 2)];
}

std::string_view slot_kind_name(SlotKind kind)
{
    constexpr std::array<std::string_view, 3> names{"blank", "placed", "malformed"};
    return names[static_cast<std::size_t>(kind)];
}

constexpr std::array<std::pair<char, std::string_view>, 3> separator_names{
    {{',', "comma"}, {';', "semicolon"}, {'\t', "tab"}}};

std::string_view separator_name(char separator)
{
    for (const auto& [c, name] : separator_names) {
        if (c == separator) {
            return name;
        }
    }
    return {};
}

char separator_named(std::string_view name)
{
    for (const auto& [c, separator] : separator_names) {
        if (separator == name) {
            return c;
        }
    }
    return ',';
}

// How ztprog reads a row, in words.
std::string reading_of_row(std::string_view line, std::uint8_t flags)
{
    switch (flags & row_flag::how_read) {
    case row_flag::ending:
        return "the list ends at this line: ztprog reads no line from here on";
    case row_flag::unread:
        return "not read: it stands behind the end of the list";
    default:
        break;
    }
    const LineParts parts = split_line(line);
    if (!parts.entry) {
        return "read as an entry";
    }
    std::string text = "read as channel " + std::to_string(parts.entry->channel) +
                       ", first value " + std::to_string(parts.entry->first_value) +
                       ", second value " + std::to_string(parts.entry->second_value);
    const RowCells cells = cells_of(line);
    const std::string& remark = cells[remark_cell];
    if (!remark.empty()) {
        text += ", remark \"";
        text += remark;
        text += '"';
    }
    if ((flags & row_flag::replaced) != 0) {
        text += "; a later line for the same channel replaces it";
    }
    return text;
}

class Page {
public:
    std::string result;

    // An unknown name is the first model.
    void set_model(std::string_view name) { model_ = model_named(name).value_or(models.front()); }

    void info();
    void open_list(std::string_view bytes, std::string_view name, bool dropped);
    // Opens a table as the list; with `find_header` false its first row is a line.
    void open_table(std::string_view bytes, std::string_view name, bool find_header);
    // Opens the table whose first row was taken as a header in words of its own again, that
    // row a line, while the list opened from it is open.
    void header_as_line();
    void new_list() { outcome_of_replacing(editor_.replace({}, {}, false)); }
    void restore(std::string_view bytes, std::string_view name)
    {
        outcome_of_replacing(editor_.replace(std::string(bytes), name, false));
    }
    void edit_image_as_list();

    ListEditor& editor() { return editor_; }
    void outcome(bool changed)
    {
        result.clear();
        JsonWriter(result).begin_object().field("changed", changed).end_object();
    }

    void analyse();
    void rows(std::size_t first, std::size_t count);
    void diagnostics(std::size_t first, std::size_t count);
    void console(std::size_t first, std::size_t count);
    void tab_separated_table(std::size_t first, std::size_t count);
    void sort_by_channel();
    void problem_after(std::size_t row);

    void open_image(std::size_t which, std::string_view bytes, std::string_view name);
    void image_report();

    [[nodiscard]] const std::string& list_text() const { return editor_.document().text(); }
    // The channel card of the list as it stands (see web/channel_card.hpp).
    void card()
    {
        if (!analysis_) {
            analyse();
        }
        result = card_json(channel_card(editor_.document(), *analysis_), model_.name, list_name(),
                           model_.image_file, quiet_ ? std::string() : analysis_->counts_line);
    }
    void table_text(std::string_view separator, bool header)
    {
        result = csv_of(editor_.document(), separator_named(separator), header);
    }
    [[nodiscard]] std::span<const std::uint8_t> image() const
    {
        return analysis_ ? analysis_->image.bytes() : std::span<const std::uint8_t>();
    }

private:
    [[nodiscard]] std::string list_name() const
    {
        return editor_.name().empty() ? std::string(model_.list_file) : editor_.name();
    }
    void outcome_of_replacing(bool had_changes)
    {
        result.clear();
        JsonWriter(result)
            .begin_object()
            .field("changed", true)
            .field("replacedChanges", had_changes)
            .end_object();
    }
    void write_slots(JsonWriter& json, const std::vector<SlotView>& slots,
                     const std::vector<std::size_t>& marked);
    void write_messages(JsonWriter& json, std::size_t row);
    void refuse(std::string_view message)
    {
        result.clear();
        JsonWriter(result)
            .begin_object()
            .field("changed", false)
            .field("refused", message)
            .end_object();
    }

    ListEditor editor_;
    Model model_ = models.front();
    std::unique_ptr<ListAnalysis> analysis_;
    std::vector<std::size_t> by_line_; // the diagnostics' indices, in line order
    bool quiet_ = false;               // the diagnostics are not shown
    std::string slots_sent_;           // the slot map as last sent, sent again when it changes
    std::array<std::optional<OpenedImage>, 2> images_;
    std::uint64_t headed_list_ = 0; // the list opened from a table with a header of its own
    std::string headed_table_;      // that table's bytes, and its name
    std::string headed_name_;
};

void Page::info()
{
    result.clear();
    JsonWriter json(result);
    json.begin_object().key("models").begin_array();
    for (const Model& model : models) {
        json.begin_object()
            .field("name", model.name)
            .field("list", model.list_file)
            .field("image", model.image_file)
            .end_object();
    }
    json.end_array()
        .key("map")
        .begin_object()
        .field("columns", map_columns)
        .field("narrowColumns", narrow_map_columns)
        .end_object();
    json.key("cells").begin_array();
    for (const std::string_view cell : cell_names) {
        json.string(cell);
    }
    json.end_array().key("separators").begin_array();
    for (const auto& [c, name] : separator_names) {
        json.string(name);
    }
    json.end_array().end_object();
}

void Page::open_list(std::string_view bytes, std::string_view name, bool dropped)
{
    const ListFileKind kind = kind_of_list_file(bytes_of(bytes));
    if (kind == ListFileKind::image && dropped) {
        open_image(0, bytes, name);
        return;
    }
    if (kind != ListFileKind::text) {
        refuse(refusal_of_list(name, kind));
        return;
    }
    if (!is_csv_name(name)) {
        outcome_of_replacing(editor_.replace(std::string(bytes), name, true));
        return;
    }
    open_table(bytes, name, true);
}

void Page::open_table(std::string_view bytes, std::string_view name, bool find_header)
{
    const CsvTable table = table_of_csv(bytes, find_header);
    const bool had_changes = editor_.replace_with_rows(table.rows, name, true);
    const bool headed = !table.header_in_own_words.empty();
    headed_list_ = headed ? editor_.list_number() : 0;
    headed_table_ = headed ? std::string(bytes) : std::string();
    headed_name_ = name;
    result.clear();
    JsonWriter(result)
        .begin_object()
        .field("changed", true)
        .field("replacedChanges", had_changes)
        .key("table")
        .begin_object()
        .field("separator", separator_name(table.separator))
        .field("header", table.header)
        .field("headerTaken", header_taken(table))
        .end_object()
        .end_object();
}

void Page::header_as_line()
{
    if (headed_list_ == 0 || headed_list_ != editor_.list_number()) {
        refuse("The list opened from that table is no longer open: open the table again.");
        return;
    }
    const std::string bytes = std::move(headed_table_);
    const std::string name = headed_name_;
    open_table(bytes, name, false);
}

void Page::analyse()
{
    const std::string name = list_name();
    const ListDocument& list = editor_.document();
    analysis_ = analyse_list(list, name, model_.name);
    const ListAnalysis& a = *analysis_;
    by_line_.resize(a.diagnostics.size());
    std::iota(by_line_.begin(), by_line_.end(), std::size_t{0});
    std::stable_sort(by_line_.begin(), by_line_.end(), [&](std::size_t x, std::size_t y) {
        return a.diagnostics[x].finding.line < a.diagnostics[y].finding.line;
    });
    std::string slots;
    JsonWriter slots_json(slots);
    write_slots(slots_json, a.slots, {});
    // A list begun here and not yet typed in is told nothing: there is nothing to check yet.
    quiet_ = editor_.name().empty() && list.text().empty();
    result.clear();
    JsonWriter json(result);
    json.begin_object()
        .field("list", editor_.list_number())
        .field("rows", list.row_count())
        .field("entries", a.entries)
        .field("errors", a.errors)
        .field("counts", quiet_ ? std::string() : a.counts_line)
        .field("diagnostics", quiet_ ? 0u : a.diagnostics.size())
        .field("consoleLines", a.console_starts.size())
        .field("warningText", a.warning_text)
        .field("listName", name)
        .field("model", model_.name)
        .field("imageFile", model_.image_file)
        .field("listFile", model_.list_file)
        .field("tableFile", std::string(model_.name) + std::string(table_suffix))
        .field("imageSlots", a.slots.size())
        .field("imageSums", sums_text(sums_of(image()))) // as ztimage sum gives them
        .field("crlf", list.line_end() == "\r\n")
        .field("canUndo", editor_.can_undo())
        .field("canRedo", editor_.can_redo())
        .field("unsaved", editor_.has_unsaved_changes())
        .key("slots");
    if (slots == slots_sent_) {
        json.null(); // as the page has it
    } else {
        json.raw(slots);
        slots_sent_ = std::move(slots);
    }
    json.end_object();
}

void Page::write_messages(JsonWriter& json, std::size_t row)
{
    json.key("messages").begin_array();
    if (analysis_) {
        const auto& all = analysis_->diagnostics;
        auto at = std::lower_bound(
            by_line_.begin(), by_line_.end(), row + 1,
            [&](std::size_t i, std::size_t line) { return all[i].finding.line < line; });
        for (; at != by_line_.end() && all[*at].finding.line == row + 1; ++at) {
            write_diagnostic(json, all[*at], false);
        }
    }
    json.end_array();
}

void Page::rows(std::size_t first, std::size_t count)
{
    result.clear();
    JsonWriter json(result);
    json.begin_array();
    const ListDocument& list = editor_.document();
    const std::size_t end = std::min(list.row_count(), first + count);
    for (std::size_t row = first; row < end; ++row) {
        const RowCells cells = list.cells(row);
        const std::uint8_t flags =
            analysis_ && row < analysis_->row_flags.size() ? analysis_->row_flags[row] : 0;
        json.begin_object().key("cells").begin_array();
        for (const std::string& cell : cells) {
            json.string(cell);
        }
        json.end_array().key("problems").begin_array();
        for (std::size_t cell = 0; cell < cell_count; ++cell) {
            json.string(cell_problem(cells, cell));
        }
        json.end_array()
            .field("read", how_read_name(flags))
            .field("replaced", (flags & row_flag::replaced) != 0)
            .field("severity", worst_name(flags))
            .field("reading", reading_of_row(list.row(row), flags));
        write_messages(json, row);
        json.end_object();
    }
    json.end_array();
}

void Page::diagnostics(std::size_t first, std::size_t count)
{
    result.clear();
    JsonWriter json(result);
    json.begin_array();
    if (analysis_ && !quiet_) {
        const auto& all = analysis_->diagnostics;
        for (std::size_t i = first; i < all.size() && i < first + count; ++i) {
            write_diagnostic(json, all[i], true);
        }
    }
    json.end_array();
}

void Page::console(std::size_t first, std::size_t count)
{
    result.clear();
    JsonWriter json(result);
    json.begin_array();
    if (analysis_) {
        const std::string_view text = analysis_->console;
        const auto& starts = analysis_->console_starts;
        for (std::size_t i = first; i < starts.size() && i < first + count; ++i) {
            std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
            if (end != starts[i] && text[end - 1] == '\n') {
                --end;
            }
            json.string(text.substr(starts[i], end - starts[i]));
        }
    }
    json.end_array();
}

// Each slot: its kind by name, what it reads, the line it comes from, how many earlier lines it
// replaces, and whether the compared image differs there.
void Page::write_slots(JsonWriter& json, const std::vector<SlotView>& slots,
                       const std::vector<std::size_t>& marked)
{
    json.begin_array();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const SlotView& slot = slots[i];
        json.begin_object().field("kind", slot_kind_name(slot.kind));
        if (slot.kind == SlotKind::placed) {
            json.field("first", slot.reading.first_value);
            json.field("second", slot.reading.second_value);
        }
        if (slot.line != 0) {
            json.field("line", slot.line);
        }
        if (slot.replaced != 0) {
            json.field("replaced", slot.replaced);
        }
        if (std::binary_search(marked.begin(), marked.end(), i + 1)) {
            json.field("differs", true);
        }
        json.end_object();
    }
    json.end_array();
}

void Page::tab_separated_table(std::size_t first, std::size_t count)
{
    result.clear();
    const ListDocument& list = editor_.document();
    for (std::size_t row = first; row < list.row_count() && row < first + count; ++row) {
        const RowCells cells = list.cells(row);
        for (std::size_t cell = 0; cell < cell_count; ++cell) {
            result += cells[cell];
            result += cell + 1 < cell_count ? '\t' : '\n';
        }
    }
}

// The first diagnostic on a line after row `row` (counted from 0), or the first of all when
// none follows: {"index", "line", "severity", "text"}, or null for a list without any.
void Page::problem_after(std::size_t row)
{
    result.clear();
    JsonWriter json(result);
    if (!analysis_ || quiet_ || by_line_.empty()) {
        json.null();
        return;
    }
    const auto& all = analysis_->diagnostics;
    auto at = std::upper_bound(
        by_line_.begin(), by_line_.end(), row + 1,
        [&](std::size_t line, std::size_t i) { return line < all[i].finding.line; });
    if (at == by_line_.end()) {
        at = by_line_.begin();
    }
    write_diagnostic(json, all[*at], true);
}

void Page::sort_by_channel()
{
    const std::uint64_t entries = analysis_ ? analysis_->entries : 0;
    std::vector<std::int64_t> repeated;
    const bool changed =
        editor_.sort_by_channel(editor_.list_number(), static_cast<std::size_t>(entries), repeated);
    result.clear();
    JsonWriter json(result);
    json.begin_object()
        .field("changed", changed)
        .field("sorted", changed ? entries : 0u)
        .key("repeated")
        .begin_array();
    for (const std::int64_t channel : repeated) {
        json.number(channel);
    }
    json.end_array().end_object();
}

void Page::open_image(std::size_t which, std::string_view bytes, std::string_view name)
{
    const ImageFileKind kind = kind_of_image_file(bytes_of(bytes));
    if (kind != ImageFileKind::image) {
        refuse(refusal_of_image(name, kind, bytes_of(bytes)));
        return;
    }
    images_[which % 2] = OpenedImage{std::string(name), std::string(bytes)};
    result.clear();
    JsonWriter(result).begin_object().field("changed", false).field("image", true).end_object();
}

// {"name", "size", "show", "compare": {"name", "diff", "verdict", "channels"}, "slots"} of the
// opened images.
void Page::image_report()
{
    result.clear();
    JsonWriter json(result);
    if (!images_[0]) {
        json.null();
        return;
    }
    const OpenedImage& image = *images_[0];
    std::vector<std::size_t> marked;
    std::vector<SlotView> slots;
    for (const Slot slot : ImageSlots(bytes_of(image.bytes))) {
        slots.push_back({slot.kind, slot.reading, 0, 0});
    }
    json.begin_object()
        .field("name", image.name)
        .field("size", image.bytes.size())
        .field("show", shown_image(bytes_of(image.bytes)))
        .key("compare");
    if (images_[1]) {
        const ImageDifference difference =
            image_difference(bytes_of(image.bytes), bytes_of(images_[1]->bytes), images_[1]->name);
        marked = difference.channels;
        std::sort(marked.begin(), marked.end());
        json.begin_object()
            .field("name", images_[1]->name)
            .field("diff", difference.text)
            .field("verdict", verdict_of(difference.comparison, image.name, images_[1]->name))
            .key("channels")
            .begin_array();
        for (const std::size_t channel : difference.channels) {
            json.number(channel);
        }
        json.end_array().end_object();
    } else {
        json.null();
    }
    json.key("slots");
    write_slots(json, slots, marked);
    json.end_object();
}

void Page::edit_image_as_list()
{
    if (!images_[0]) {
        outcome(false);
        return;
    }
    ListedImage listed = listed_image(bytes_of(images_[0]->bytes), images_[0]->name);
    const bool had_changes = editor_.replace(std::move(listed.list), {}, false);
    result.clear();
    JsonWriter(result)
        .begin_object()
        .field("changed", true)
        .field("replacedChanges", had_changes)
        .field("complaints", listed.complaints)
        .end_object();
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
using zt::web::text_at;

ZT_EXPORT const char* zt_result_data()
{
    return page().result.data();
}
ZT_EXPORT std::size_t zt_result_size()
{
    return page().result.size();
}
ZT_EXPORT void zt_info()
{
    page().info();
}

ZT_EXPORT void zt_set_model(const char* data, std::size_t size)
{
    page().set_model(text_at(data, size));
    page().outcome(true);
}
ZT_EXPORT void zt_open_list(const char* data, std::size_t size, const char* name,
                            std::size_t name_size, int dropped)
{
    page().open_list(text_at(data, size), text_at(name, name_size), dropped != 0);
}
ZT_EXPORT void zt_header_as_line()
{
    page().header_as_line();
}
ZT_EXPORT void zt_restore_list(const char* data, std::size_t size, const char* name,
                               std::size_t name_size)
{
    page().restore(text_at(data, size), text_at(name, name_size));
}
ZT_EXPORT void zt_new_list()
{
    page().new_list();
}
ZT_EXPORT void zt_set_cell(std::uint32_t list, std::size_t row, std::size_t cell, const char* data,
                           std::size_t size, int fresh)
{
    page().outcome(page().editor().set_cell(list, row, cell, text_at(data, size), fresh != 0));
}
ZT_EXPORT void zt_paste_rows(std::uint32_t list, std::size_t at, const char* data, std::size_t size)
{
    page().outcome(page().editor().paste_rows(list, at, text_at(data, size)));
}
ZT_EXPORT void zt_add_row(std::uint32_t list, std::size_t at)
{
    page().outcome(page().editor().add_row(list, at));
}
ZT_EXPORT void zt_delete_rows(std::uint32_t list, std::size_t first, std::size_t count)
{
    page().outcome(page().editor().delete_rows(list, first, count));
}
ZT_EXPORT void zt_move_rows(std::uint32_t list, std::size_t first, std::size_t count,
                            std::size_t to)
{
    page().outcome(page().editor().move_rows(list, first, count, to));
}
ZT_EXPORT void zt_fill_down(std::uint32_t list, std::size_t first, std::size_t count)
{
    page().outcome(page().editor().fill_down(list, first, count));
}
ZT_EXPORT void zt_sort_by_channel()
{
    page().sort_by_channel();
}
ZT_EXPORT void zt_problem_after(std::size_t row)
{
    page().problem_after(row);
}
ZT_EXPORT void zt_undo()
{
    page().outcome(page().editor().undo());
}
ZT_EXPORT void zt_redo()
{
    page().outcome(page().editor().redo());
}
ZT_EXPORT void zt_mark_saved()
{
    page().editor().mark_saved();
    page().outcome(true);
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
ZT_EXPORT void zt_tab_separated(std::size_t first, std::size_t count)
{
    page().tab_separated_table(first, count);
}
ZT_EXPORT void zt_list_text()
{
    zt::web::set_bytes_result(zt::web::bytes_of(page().list_text()));
}
ZT_EXPORT void zt_table_text(const char* separator, std::size_t size, int header)
{
    page().table_text(text_at(separator, size), header != 0);
}
ZT_EXPORT void zt_card()
{
    page().card();
}
ZT_EXPORT void zt_image()
{
    zt::web::set_bytes_result(page().image());
}

ZT_EXPORT void zt_open_image(std::size_t which, const char* data, std::size_t size,
                             const char* name, std::size_t name_size)
{
    page().open_image(which, text_at(data, size), text_at(name, name_size));
}
ZT_EXPORT void zt_image_report()
{
    page().image_report();
}
ZT_EXPORT void zt_edit_image_as_list()
{
    page().edit_image_as_list();
}
