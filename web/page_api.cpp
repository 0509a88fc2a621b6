// The bindings of the browser page: a small C interface that the page's worker calls, over one
// page session (web/page_session.hpp).
//
// Bytes come in as (pointer, size) in the module's memory. Every call that gives something back
// leaves it as its result: zt_result_data() and zt_result_size() say where it stands, valid until
// the next call. Structured results are JSON objects with named fields, made by one JsonWriter:
// rows, diagnostics, slots and severities by name, no mask or number that the page must know;
// zt_info() tells the models, their files and the map's shape once. The list's text and the image
// come as the bytes themselves, and only when the page asks for them (to download them).
#include "convert/models.hpp"
#include "web/channel_card.hpp"
#include "web/json_text.hpp"
#include "web/page_session.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifdef ZT_PAGE_MODULE // the WebAssembly module keeps every function it exports
#include <emscripten/emscripten.h>
#define ZT_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else // the benchmarks call the same functions natively
#define ZT_EXPORT extern "C"
#endif

namespace zt::web {
namespace {

std::string_view text_at(const char* data, std::size_t size)
{
    return {data, size};
}

PageSession& session()
{
    static PageSession the_session;
    return the_session;
}

std::string& result()
{
    static std::string the_result;
    return the_result;
}

// A fresh writer of the result.
JsonWriter answer()
{
    result().clear();
    return JsonWriter(result());
}

void set_bytes_result(std::span<const std::uint8_t> bytes)
{
    result().assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A row's worst severity by name; empty for a row without diagnostics.
std::string_view worst_name(std::uint8_t flags)
{
    const std::optional<Severity> worst = worst_severity(flags);
    return worst ? severity_name(*worst) : std::string_view();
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

// A diagnostic's fields: where it stands, how much it weighs, its kind, and either check's
// line and its explanation in plain words (a diagnostic shown whole) or just its message (on its
// row).
void write_diagnostic(JsonWriter& json, const Diagnostic& d, bool whole_line)
{
    json.begin_object()
        .field("line", d.finding.line)
        .field("severity", severity_name(d.finding.severity))
        .field("kind", finding_kind_name(d.finding.kind));
    if (whole_line) {
        json.field("text", d.text).field("explanation", explanation_of(d.finding.kind));
    } else {
        json.field("text", d.finding.message);
    }
    json.end_object();
}

// A slot's fields: its kind by name, what it reads, the line it comes from, how many earlier
// lines it replaces, whether the compared image differs there, and its description.
void write_slot(JsonWriter& json, const SlotLine& slot)
{
    const SlotView& view = slot.view;
    json.begin_object().field("kind", slot_kind_name(view.kind));
    if (view.kind == SlotKind::placed) {
        json.field("first", view.reading.first_value);
        json.field("second", view.reading.second_value);
    }
    if (view.line != 0) {
        json.field("line", view.line);
    }
    if (view.replaced != 0) {
        json.field("replaced", view.replaced);
    }
    if (slot.differs) {
        json.field("differs", true);
    }
    json.field("text", slot.text).end_object();
}

void write_outcome(const Outcome& outcome)
{
    JsonWriter json = answer();
    json.begin_object().field("changed", outcome.changed);
    if (outcome.replaced_changes) {
        json.field("replacedChanges", *outcome.replaced_changes);
    }
    if (outcome.separator) {
        json.key("table")
            .begin_object()
            .field("separator", *outcome.separator)
            .field("header", outcome.header)
            .field("headerTaken", outcome.header_taken)
            .end_object();
    }
    if (outcome.refused) {
        json.field("refused", *outcome.refused);
    }
    if (outcome.image) {
        json.field("image", true);
    }
    if (outcome.complaints) {
        json.field("complaints", *outcome.complaints);
    }
    json.field("status", outcome.status).end_object();
}

void write_info()
{
    JsonWriter json = answer();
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

// The summary; "slotChanges" holds only the slots that changed since the last one, each with its
// index.
void write_summary(const Summary& s)
{
    JsonWriter json = answer();
    json.begin_object()
        .field("list", s.list)
        .field("rows", s.rows)
        .field("entries", s.entries)
        .field("errors", s.errors)
        .field("counts", s.counts)
        .field("diagnostics", s.diagnostics)
        .field("consoleLines", s.console_lines)
        .field("warningText", s.warning_text)
        .field("listName", s.list_name)
        .field("model", s.model)
        .field("imageFile", s.image_file)
        .field("listFile", s.list_file)
        .field("tableFile", s.table_file)
        .field("imageSlots", s.image_slots)
        .field("imageNote", s.image_note)
        .field("imageSums", s.image_sums)
        .field("crlf", s.crlf)
        .field("canUndo", s.can_undo)
        .field("canRedo", s.can_redo)
        .field("unsaved", s.unsaved)
        .key("slotChanges")
        .begin_array();
    for (const auto& [index, slot] : s.changed_slots) {
        json.begin_object().field("index", index).key("slot");
        write_slot(json, slot);
        json.end_object();
    }
    json.end_array().end_object();
}

void write_rows(const std::vector<RowView>& rows)
{
    JsonWriter json = answer();
    json.begin_array();
    for (const RowView& row : rows) {
        json.begin_object().key("cells").begin_array();
        for (const std::string& cell : row.cells) {
            json.string(cell);
        }
        json.end_array().key("problems").begin_array();
        for (const std::string& problem : row.problems) {
            json.string(problem);
        }
        json.end_array()
            .field("read", how_read_name(row.flags))
            .field("replaced", (row.flags & row_flag::replaced) != 0)
            .field("severity", worst_name(row.flags))
            .field("reading", row.reading)
            .key("messages")
            .begin_array();
        for (const Diagnostic& d : row.messages) {
            write_diagnostic(json, d, false);
        }
        json.end_array().end_object();
    }
    json.end_array();
}

void write_diagnostics(const std::vector<Diagnostic>& diagnostics)
{
    JsonWriter json = answer();
    json.begin_array();
    for (const Diagnostic& d : diagnostics) {
        write_diagnostic(json, d, true);
    }
    json.end_array();
}

void write_lines(const std::vector<std::string>& lines)
{
    JsonWriter json = answer();
    json.begin_array();
    for (const std::string& line : lines) {
        json.string(line);
    }
    json.end_array();
}

// {"changed", "sorted", "repeated", "status"} of the sort.
void write_sort(const SortOutcome& sort)
{
    JsonWriter json = answer();
    json.begin_object()
        .field("changed", sort.changed)
        .field("sorted", sort.sorted)
        .key("repeated")
        .begin_array();
    for (const std::int64_t channel : sort.repeated) {
        json.number(channel);
    }
    json.end_array().field("status", sort.status).end_object();
}

// {"name", "size", "show", "names", "compare": {"name", "diff", "verdict", "channels", "heading",
// "direction"}, "slots"} of the opened images, or null.
void write_image_report(const std::optional<ImageReport>& report)
{
    JsonWriter json = answer();
    if (!report) {
        json.null();
        return;
    }
    json.begin_object()
        .field("name", report->name)
        .field("size", report->size)
        .field("show", report->show)
        .field("names", report->names)
        .key("compare");
    if (const auto& compare = report->compare) {
        json.begin_object()
            .field("name", compare->name)
            .field("diff", compare->diff)
            .field("verdict", compare->verdict)
            .key("channels")
            .begin_array();
        for (const std::size_t channel : compare->channels) {
            json.number(channel);
        }
        json.end_array()
            .field("heading", compare->heading)
            .field("direction", compare->direction)
            .end_object();
    } else {
        json.null();
    }
    json.key("slots").begin_array();
    for (const SlotLine& slot : report->slots) {
        write_slot(json, slot);
    }
    json.end_array().end_object();
}

} // namespace
} // namespace zt::web

using namespace zt::web;

ZT_EXPORT const char* zt_result_data()
{
    return result().data();
}
ZT_EXPORT std::size_t zt_result_size()
{
    return result().size();
}
ZT_EXPORT void zt_info()
{
    write_info();
}

ZT_EXPORT void zt_set_model(const char* data, std::size_t size)
{
    write_outcome(session().set_model(text_at(data, size)));
}
ZT_EXPORT void zt_open_list(const char* data, std::size_t size, const char* name,
                            std::size_t name_size, int dropped)
{
    write_outcome(session().open_list(text_at(data, size), text_at(name, name_size), dropped != 0));
}
ZT_EXPORT void zt_header_as_line()
{
    write_outcome(session().header_as_line());
}
ZT_EXPORT void zt_restore_list(const char* data, std::size_t size, const char* name,
                               std::size_t name_size)
{
    write_outcome(session().restore_list(text_at(data, size), text_at(name, name_size)));
}
ZT_EXPORT void zt_new_list()
{
    write_outcome(session().new_list());
}
ZT_EXPORT void zt_set_cell(std::uint32_t list, std::size_t row, std::size_t cell, const char* data,
                           std::size_t size, int fresh)
{
    write_outcome(session().set_cell(list, row, cell, text_at(data, size), fresh != 0));
}
ZT_EXPORT void zt_paste_rows(std::uint32_t list, std::size_t at, const char* data, std::size_t size)
{
    write_outcome(session().paste_rows(list, at, text_at(data, size)));
}
ZT_EXPORT void zt_add_row(std::uint32_t list, std::size_t at)
{
    write_outcome(session().add_row(list, at));
}
ZT_EXPORT void zt_delete_rows(std::uint32_t list, std::size_t first, std::size_t count)
{
    write_outcome(session().delete_rows(list, first, count));
}
ZT_EXPORT void zt_move_rows(std::uint32_t list, std::size_t first, std::size_t count,
                            std::size_t to)
{
    write_outcome(session().move_rows(list, first, count, to));
}
ZT_EXPORT void zt_fill_down(std::uint32_t list, std::size_t first, std::size_t count)
{
    write_outcome(session().fill_down(list, first, count));
}
ZT_EXPORT void zt_sort_by_channel()
{
    write_sort(session().sort_by_channel());
}
ZT_EXPORT void zt_problem_after(std::size_t row)
{
    const std::optional<Diagnostic> problem = session().problem_after(row);
    JsonWriter json = answer();
    json.begin_object().key("problem");
    if (problem) {
        write_diagnostic(json, *problem, true);
    } else {
        json.null();
    }
    json.field("status", problem ? std::string_view() : no_problems_status).end_object();
}
ZT_EXPORT void zt_undo()
{
    write_outcome(session().undo());
}
ZT_EXPORT void zt_redo()
{
    write_outcome(session().redo());
}
ZT_EXPORT void zt_mark_saved()
{
    write_outcome(session().mark_saved());
}

ZT_EXPORT void zt_analyse()
{
    write_summary(session().analyse());
}
ZT_EXPORT void zt_rows(std::size_t first, std::size_t count)
{
    write_rows(session().rows(first, count));
}
ZT_EXPORT void zt_diagnostics(std::size_t first, std::size_t count)
{
    write_diagnostics(session().diagnostics(first, count));
}
ZT_EXPORT void zt_console(std::size_t first, std::size_t count)
{
    write_lines(session().console(first, count));
}
ZT_EXPORT void zt_tab_separated(std::size_t first, std::size_t count)
{
    const PageSession::CopiedRows copied = session().tab_separated(first, count);
    JsonWriter json = answer();
    json.begin_object().field("text", copied.text).field("status", copied.status).end_object();
}
ZT_EXPORT void zt_list_text()
{
    const std::string& text = session().list_text();
    result().assign(text);
}
// The length of the list's text in bytes, without making a copy of it.
ZT_EXPORT std::size_t zt_list_size()
{
    return session().list_text().size();
}
ZT_EXPORT void zt_table_text(const char* separator, std::size_t size, int header)
{
    result() = session().table_text(text_at(separator, size), header != 0);
}
ZT_EXPORT void zt_card()
{
    const PageCard card = session().card();
    result() = card_json(card.card, card.model, card.list_name, card.image_file, card.counts);
}
ZT_EXPORT void zt_image()
{
    set_bytes_result(session().image());
}

ZT_EXPORT void zt_open_image(std::size_t which, const char* data, std::size_t size,
                             const char* name, std::size_t name_size)
{
    write_outcome(session().open_image(which, text_at(data, size), text_at(name, name_size)));
}
ZT_EXPORT void zt_image_report()
{
    write_image_report(session().image_report());
}
ZT_EXPORT void zt_edit_image_as_list()
{
    write_outcome(session().edit_image_as_list());
}
