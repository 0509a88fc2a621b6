/*
 * Turns one request of the page, given as an operation's index and a run of machine words, into a
 * JSON answer and a list of byte spans. A constexpr table ties each operation's name to its
 * argument layout, its flags and a handler. answer_request() cuts the words by that layout, runs
 * the handler, which writes one JSON value and tells whether the list changed, and only then asks
 * the session what to show, so the windows come after the operation's effect. The write_ functions
 * put the session's structures into JSON. State lives in the PageSession and the caller's
 * RequestAnswer, and the spans handed out point into these.
 */
#include "web/page_operations.hpp"

#include "convert/models.hpp"
#include "inspect/count_words.hpp"
#include "web/channel_card.hpp"
#include "web/json_text.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace zt::web {
namespace {

// A row's worst severity by name; empty for a row without diagnostics.
std::string_view worst_name(std::uint8_t flags)
{
    // A row without diagnostics has no worst severity, so its "severity" field is written as an
    // empty string rather than left out.
    const std::optional<Severity> worst = worst_severity(flags);
    return worst ? severity_name(*worst) : std::string_view();
}

// The masked bits are used as an index without a shift. The cap at 2 keeps the lookup inside the
// array: a masked value of 3 also reads as "unread".
std::string_view how_read_name(std::uint8_t flags)
{
    constexpr std::array<std::string_view, 3> names{"entry", "ending", "unread"};
    return names[std::min<std::size_t>(flags & row_flag::how_read, 2)];
}

// The names stand in the order of SlotKind's values and the index is not capped, so a kind added
// to the enum needs its name here at the same place.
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
    // The two forms draw on different texts: the whole form takes the diagnostic's own line, the
    // short one the finding's message. Both go out under "text", so a reader must know which form
    // it was given; only the whole one has "explanation".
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
    // Fields that would say nothing are left out to keep the object small in meaning: a reader
    // takes a missing "line" or "replaced" as 0 and a missing "differs" as false. "kind" and
    // "text" are there for every slot.
    const SlotView& view = slot.view;
    json.begin_object().field("kind", slot_kind_name(view.kind));
    // The two values are written for a placed slot alone; for a blank or malformed one the reading
    // is not passed on.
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

// {"name", "size", "show", "names", "compare": {"name", "diff", "verdict", "channels", "heading",
// "direction"}, "slots"} of the opened images, or null.
void write_image_report(JsonWriter& json, const std::optional<ImageReport>& report)
{
    // The caller has already written the key, so a value must follow even when no image is open;
    // returning without the null would leave the JSON broken.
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
    // "compare" is written in both cases, as an object or as null, so the key written above has
    // its value.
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

// The outcome of a request; of a file opened as an image, with the report of the images
// (`session`'s).
void write_outcome(JsonWriter& json, const Outcome& outcome, const PageSession* session = nullptr)
{
    // Optional parts are tested for being there, not for what they hold: a value that is present
    // but false or zero is still written, and an absent one leaves its key out. "changed" and
    // "status" are written for every outcome.
    json.begin_object().field("changed", outcome.changed);
    if (outcome.replaced_changes) {
        json.field("replacedChanges", *outcome.replaced_changes);
    }
    // The separator decides for the whole "table" object: header and header_taken reach the page
    // only together with it.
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
        // Only the handlers that open a file, open_list() and open_image(), pass the session. For
        // the others an image outcome is marked with "image" alone, without the report.
        if (session != nullptr) {
            json.key("images");
            write_image_report(json, session->image_report());
        }
    }
    if (outcome.complaints) {
        json.field("complaints", *outcome.complaints);
    }
    json.field("status", outcome.status).end_object();
}

// Gathers the fixed facts from constants: models, map widths, cell and separator names, and the
// table of operations itself. Nothing here depends on the session.
void write_info(JsonWriter& json)
{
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
    // Only the name goes out; the page sends a separator back as text, in the "separator" argument
    // of the table operation.
    for (const auto& [c, name] : separator_names) {
        json.string(name);
    }
    json.end_array().key("operations");
    // write_operations() writes one complete object, which serves as the value of the "operations"
    // key just opened.
    write_operations(json);
    json.end_object();
}

// The summary; "slotChanges" holds only the slots that changed since the last one, each with its
// index.
void write_summary(JsonWriter& json, const Summary& s)
{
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
    // Each slot travels with its index because the list has gaps: a change to slots 3 and 7 alone
    // gives two entries, and their places in the array say nothing about which slots they are.
    for (const auto& [index, slot] : s.changed_slots) {
        json.begin_object().field("index", index).key("slot");
        write_slot(json, slot);
        json.end_object();
    }
    json.end_array().end_object();
}

// Writes the array that write_window() expects as its "items". An empty window gives [], which
// keeps the surrounding object valid.
void write_rows(JsonWriter& json, const std::vector<RowView>& rows)
{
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
        // Three fields are taken out of the one flags byte: how the row was read, whether it was
        // replaced, and its worst severity.
        json.end_array()
            .field("read", how_read_name(row.flags))
            .field("replaced", (row.flags & row_flag::replaced) != 0)
            .field("severity", worst_name(row.flags))
            .field("reading", row.reading)
            .key("messages")
            .begin_array();
        // The short form is used here, as the row's own cells already show the line.
        for (const Diagnostic& d : row.messages) {
            write_diagnostic(json, d, false);
        }
        json.end_array().end_object();
    }
    json.end_array();
}

// The diagnostics window uses the long form, with the line's text and the explanation, since it
// stands apart from the rows.
void write_diagnostics(JsonWriter& json, const std::vector<Diagnostic>& diagnostics)
{
    json.begin_array();
    for (const Diagnostic& d : diagnostics) {
        write_diagnostic(json, d, true);
    }
    json.end_array();
}

void write_lines(JsonWriter& json, const std::vector<std::string>& lines)
{
    json.begin_array();
    for (const std::string& line : lines) {
        json.string(line);
    }
    json.end_array();
}

// {"changed", "sorted", "repeated", "status"} of the sort.
void write_sort(JsonWriter& json, const SortOutcome& sort)
{
    // A sort has its own shape instead of write_outcome()'s, as it also reports whether the list
    // is sorted and which channels are repeated.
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

// --- The handlers, one for each row of the table below.

bool info(PageSession&, const Arguments&, OperationAnswer& answer)
{
    // The session is not touched. Giving true, together with the row's changes flag, makes
    // answer_request() ask the session for what a change shows.
    write_info(answer.outcome);
    return true; // the first summary gives the page every slot of the map
}

bool set_model(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    const Outcome outcome = session.set_model(a.text("model"));
    write_outcome(answer.outcome, outcome);
    return outcome.changed;
}

bool open_list(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    // The session is passed on because a file opened as a list may turn out to be an image, and
    // the outcome then carries the image report.
    const Outcome outcome = session.open_list(a.text("bytes"), a.text("name"), a.flag("dropped"));
    write_outcome(answer.outcome, outcome, &session);
    return outcome.changed;
}

bool restore_list(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    const Outcome outcome = session.restore_list(a.text("bytes"), a.text("name"));
    write_outcome(answer.outcome, outcome);
    return outcome.changed;
}

// An operation of the session that takes no arguments and gives an Outcome.
template <Outcome (PageSession::*operation)()>
bool outcome_of(PageSession& session, const Arguments&, OperationAnswer& answer)
{
    // The operation is a template parameter and not an argument, so each instance is a plain
    // function with the signature OperationRow::run needs, and the table can stay constexpr.
    const Outcome outcome = (session.*operation)();
    write_outcome(answer.outcome, outcome);
    return outcome.changed;
}

// An edit of the rows: the outcome of the editor's answer, with what the page says of it when
// it changed the list.
bool edited(OperationAnswer& answer, bool changed, std::string status = {})
{
    // The status is dropped when nothing changed, so callers may build it before knowing the
    // result. Edits that pass none answer with an empty status.
    Outcome outcome;
    outcome.changed = changed;
    if (changed) {
        outcome.status = std::move(status);
    }
    write_outcome(answer.outcome, outcome);
    return changed;
}

// The text is passed as a view of the request's words, without a copy made here. A cell or row the
// request leaves out reads as 0.
bool set_cell(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    return edited(answer,
                  session.editor().set_cell(a.number("list"), a.number("row"), a.number("cell"),
                                            a.text("text"), a.flag("fresh")));
}

bool paste_rows(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    return edited(answer,
                  session.editor().paste_rows(a.number("list"), a.number("at"), a.text("text")),
                  "Pasted lines into the list.");
}

bool add_row(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    return edited(answer, session.editor().add_row(a.number("list"), a.number("at")));
}

bool delete_rows(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    const std::size_t first = a.number("first");
    const std::size_t count = a.number("count");
    return edited(answer, session.editor().delete_rows(a.number("list"), first, count),
                  count > 1 ? "Deleted " + std::to_string(count) + " lines."
                            : "Deleted line " + std::to_string(first + 1) + '.');
}

bool move_rows(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    return edited(answer, session.editor().move_rows(a.number("list"), a.number("first"),
                                                     a.number("count"), a.number("to")));
}

bool fill_down(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    // This does not go through edited(), which would drop the status of an edit that changed
    // nothing; here the page is told why.
    const std::size_t count = a.number("count");
    Outcome outcome;
    outcome.changed = session.editor().fill_down(a.number("list"), a.number("first"), count);
    outcome.status = outcome.changed ? "Filled down the channels of " + count_of(count, "line") +
                                           ", each one after the line before."
                                     : "The first selected line has no channel to count on from.";
    write_outcome(answer.outcome, outcome);
    return outcome.changed;
}

bool sort_by_channel(PageSession& session, const Arguments&, OperationAnswer& answer)
{
    const SortOutcome sort = session.sort_by_channel();
    write_sort(answer.outcome, sort);
    return sort.changed;
}

bool problem_after(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    // Only looks, so it gives false and no summary follows. "problem" is the diagnostic in its
    // long form or null, and "status" has words only in the null case.
    const std::optional<Diagnostic> problem = session.problem_after(a.number("row"));
    JsonWriter& json = answer.outcome;
    json.begin_object().key("problem");
    if (problem) {
        write_diagnostic(json, *problem, true);
    } else {
        json.null();
    }
    json.field("status", problem ? std::string_view() : no_problems_status).end_object();
    return false;
}

bool tab_separated(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    // The copied text goes inside the JSON as a string, not as a byte span, so nothing has to
    // outlive this local value.
    const PageSession::CopiedRows copied =
        session.tab_separated(a.number("first"), a.number("count"));
    answer.outcome.begin_object()
        .field("text", copied.text)
        .field("status", copied.status)
        .end_object();
    return false;
}

// A view and not a copy: the text must stay alive and unchanged until the answer has been read, so
// a temporary string must not be passed here.
std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool downloads(PageSession& session, const Arguments&, OperationAnswer& answer)
{
    // The outcome is empty, but it must be written, as the "outcome" key already waits for a
    // value. The two pushes below follow the order of download_bytes; swapping them would give the
    // list's bytes the name "image".
    answer.outcome.begin_object().end_object();
    answer.bytes.push_back(bytes_of(session.list_text()));
    answer.bytes.push_back(session.image());
    return false;
}

bool table(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    // The text is stored in `made` before its span is taken. A span of a local string would dangle
    // once the handler returned, and assigning to `made` afterwards could move the bytes.
    answer.made = session.table_text(a.text("separator"), a.flag("header"));
    answer.outcome.begin_object().end_object();
    answer.bytes.push_back(bytes_of(answer.made));
    return false;
}

bool card(PageSession& session, const Arguments&, OperationAnswer& answer)
{
    const PageCard card = session.card();
    // card_json() gives finished JSON, so it goes in raw; written as a string it would reach the
    // page quoted.
    answer.outcome.raw(
        card_json(card.card, card.model, card.list_name, card.image_file, card.counts));
    return false;
}

bool open_image(PageSession& session, const Arguments& a, OperationAnswer& answer)
{
    const Outcome outcome = session.open_image(a.number("which"), a.text("bytes"), a.text("name"));
    write_outcome(answer.outcome, outcome, &session);
    return outcome.changed;
}

// Does nothing itself: answer_request() adds the windows to every operation's answer, so this
// serves a request that only needs other rows, diagnostics or console lines in sight.
bool view(PageSession&, const Arguments&, OperationAnswer& answer)
{
    answer.outcome.begin_object().end_object();
    return false;
}

// --- The table.

using enum ArgumentKind;
// The order of the entries is the order of the words in a request, so moving one changes the
// layout. The arrays are at namespace scope because the table's rows hold spans over them, not
// copies.
constexpr std::array<Argument, 1> model_arguments{{{"model", text}}};
constexpr std::array<Argument, 3> open_list_arguments{
    {{"bytes", text}, {"name", text}, {"dropped", flag}}};
constexpr std::array<Argument, 2> restore_arguments{{{"bytes", text}, {"name", text}}};
// The word layout here is list 0, row 1, cell 2, text 3 and 4 (address, size), fresh 5: six words,
// with what is in sight from word 6 on.
constexpr std::array<Argument, 5> set_cell_arguments{
    {{"list", number}, {"row", number}, {"cell", number}, {"text", text}, {"fresh", flag}}};
constexpr std::array<Argument, 3> paste_arguments{
    {{"list", number}, {"at", number}, {"text", text}}};
constexpr std::array<Argument, 2> add_arguments{{{"list", number}, {"at", number}}};
constexpr std::array<Argument, 3> rows_arguments{
    {{"list", number}, {"first", number}, {"count", number}}};
constexpr std::array<Argument, 4> move_arguments{
    {{"list", number}, {"first", number}, {"count", number}, {"to", number}}};
constexpr std::array<Argument, 1> row_arguments{{{"row", number}}};
constexpr std::array<Argument, 2> window_arguments{{{"first", number}, {"count", number}}};
constexpr std::array<Argument, 2> table_arguments{{{"separator", text}, {"header", flag}}};
constexpr std::array<Argument, 3> image_arguments{
    {{"which", number}, {"bytes", text}, {"name", text}}};
// These names are matched to the spans by position alone, so a handler must push exactly as many
// spans as its row names, in this order.
constexpr std::array<std::string_view, 2> download_bytes{"list", "image"};
constexpr std::array<std::string_view, 1> table_bytes{"table"};

// name, arguments, changes, keeps typing, replayed, bytes, handler
constexpr std::array<OperationRow, 24> rows{{
    {"info", {}, true, false, false, {}, info},
    {"setModel", model_arguments, true, false, true, {}, set_model},
    {"openList", open_list_arguments, true, false, false, {}, open_list},
    {"restoreList", restore_arguments, true, false, false, {}, restore_list},
    {"newList", {}, true, false, false, {}, outcome_of<&PageSession::new_list>},
    {"headerAsLine", {}, true, false, false, {}, outcome_of<&PageSession::header_as_line>},
    {"setCell", set_cell_arguments, true, true, true, {}, set_cell},
    {"pasteRows", paste_arguments, true, false, true, {}, paste_rows},
    {"addRow", add_arguments, true, false, true, {}, add_row},
    {"deleteRows", rows_arguments, true, false, true, {}, delete_rows},
    {"moveRows", move_arguments, true, false, true, {}, move_rows},
    {"fillDown", rows_arguments, true, false, true, {}, fill_down},
    {"sortByChannel", {}, true, false, true, {}, sort_by_channel},
    {"problemAfter", row_arguments, false, true, false, {}, problem_after},
    {"undo", {}, true, false, false, {}, outcome_of<&PageSession::undo>},
    {"redo", {}, true, false, false, {}, outcome_of<&PageSession::redo>},
    {"markSaved", {}, true, true, false, {}, outcome_of<&PageSession::mark_saved>},
    {"tabSeparated", window_arguments, false, true, false, {}, tab_separated},
    {"downloads", {}, false, true, false, download_bytes, downloads},
    {"table", table_arguments, false, true, false, table_bytes, table},
    {"card", {}, false, true, false, {}, card},
    {"openImage", image_arguments, true, false, false, {}, open_image},
    {"editImageAsList", {}, true, false, false, {}, outcome_of<&PageSession::edit_image_as_list>},
    {"view", {}, false, true, false, {}, view},
}};

// The names follow the order of ArgumentKind's values; a new kind needs its name here, and its
// count of words in the constructor and in at().
std::string_view kind_name(ArgumentKind kind)
{
    constexpr std::array<std::string_view, 3> names{"number", "flag", "text"};
    return names[static_cast<std::size_t>(kind)];
}

// The words of what is in sight, after a request's arguments.
constexpr std::size_t sight_words = 6;

InSight sight_of(std::span<const std::size_t> words)
{
    // The array starts as zeros, and at most six words are copied, so a request that ends early
    // reads as zero for the rest. With only two words left, the rows' window is set and the other
    // two are 0 and 0.
    std::array<std::size_t, sight_words> w{};
    std::copy_n(words.begin(), std::min(words.size(), w.size()), w.begin());
    return {w[0], w[1], w[2], w[3], w[4], w[5]};
}

void write_window(JsonWriter& json, std::string_view name, std::size_t first)
{
    // Leaves the object open after "items": the caller must write the array next and then end the
    // object.
    json.key(name).begin_object().field("first", first).key("items");
}

} // namespace

Arguments::Arguments(std::span<const Argument> declared, std::span<const std::size_t> words)
    : declared_(declared), words_(words)
{
    // Counts by the declaration, not by the words that arrived, so words() can be larger than the
    // request. answer_request() caps it before cutting the span.
    for (const Argument& argument : declared_) {
        words_taken_ += argument.kind == ArgumentKind::text ? 2 : 1;
    }
}

std::size_t Arguments::at(std::string_view name, ArgumentKind kind) const
{
    // Walks the declared arguments and adds up their widths. For {"list", "at", "text"}, "text"
    // starts at word 2 and needs words 2 and 3.
    std::size_t word = 0;
    for (const Argument& argument : declared_) {
        if (argument.name == name) {
            const std::size_t size = argument.kind == ArgumentKind::text ? 2 : 1;
            // The size check covers the whole argument, so a text with its address but no size
            // counts as absent. A name declared with another kind also gives words_.size(), the
            // mark for none.
            return argument.kind == kind && word + size <= words_.size() ? word : words_.size();
        }
        word += argument.kind == ArgumentKind::text ? 2 : 1;
    }
    return words_.size();
}

std::size_t Arguments::number(std::string_view name) const
{
    // Looks for a number first and then for a flag, because flag() is built on this method.
    // Without the second look each flag would read as false. A missing argument gives 0.
    std::size_t word = at(name, ArgumentKind::number);
    if (word == words_.size()) {
        word = at(name, ArgumentKind::flag);
    }
    return word < words_.size() ? words_[word] : 0;
}

std::string_view Arguments::text(std::string_view name) const
{
    // When at() finds the text, both its words are there, so reading word + 1 stays in range. A
    // size of 0 gives an empty view and leaves the address unused.
    const std::size_t word = at(name, ArgumentKind::text);
    if (word == words_.size() || words_[word + 1] == 0) {
        return {};
    }
    // The address of the text in the module's memory, as the worker put it there.
    return {reinterpret_cast<const char*>(words_[word]), words_[word + 1]};
}

std::span<const OperationRow> page_operations()
{
    return rows;
}

// The index written is the row's place in the array, the number answer_request() takes back. Page
// and module agree on it as long as the page reads it from this JSON, so rows can be reordered
// without editing numbers elsewhere.
void write_operations(JsonWriter& json)
{
    json.begin_object();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OperationRow& row = rows[i];
        json.key(row.name).begin_object().field("index", i).key("arguments").begin_array();
        for (const Argument& argument : row.arguments) {
            json.begin_object()
                .field("name", argument.name)
                .field("kind", kind_name(argument.kind))
                .end_object();
        }
        json.end_array()
            .field("changesList", row.changes)
            .field("keepsTyping", row.keeps_typing)
            .field("replayed", row.replayed)
            .key("bytes")
            .begin_array();
        for (const std::string_view name : row.bytes) {
            json.string(name);
        }
        json.end_array().end_object();
    }
    json.end_object();
}

void answer_request(PageSession& session, std::size_t index, std::span<const std::size_t> words,
                    RequestAnswer& answer)
{
    // The earlier answer's spans go before `made` is emptied, since one of them may point into it.
    // The strings are reused from request to request.
    answer.json.clear();
    answer.bytes.clear();
    answer.made.clear();
    JsonWriter json(answer.json);
    // The index comes from outside, so it is checked before the table is read. The answer then has
    // no "outcome" or "windows", and the session is left alone.
    if (index >= rows.size()) {
        json.begin_object().field("error", "no such operation").end_object();
        return;
    }
    const OperationRow& row = rows[index];
    const Arguments arguments(row.arguments, words);
    // Capped because subspan() must not start past the end; a request that is too short leaves an
    // empty rest.
    const std::span<const std::size_t> rest =
        words.subspan(std::min(arguments.words(), words.size()));
    // The limit stands right after the six words in sight. A whole setCell request has 13 words: 0
    // to 5 its arguments, 6 to 11 what is in sight, 12 this limit. When it is missing it is 0, and
    // only an empty list would fit.
    const std::size_t keep = rest.size() > sight_words ? rest[sight_words] : 0;
    // The key is written before the handler runs, as the handler writes its value straight into
    // this same JSON. Each handler must therefore write exactly one value.
    json.begin_object().key("outcome");
    OperationAnswer operation{json, answer.bytes, answer.made};
    // The handler stands first in the condition so that it runs in every case; with row.changes
    // first, the operations that only read would be skipped. The flag also overrules a handler
    // that gives true in a row declared as changing nothing.
    const bool changed = row.run(session, arguments, operation) && row.changes;
    const Shown shown = session.shown(changed, sight_of(rest));
    // Starts with the operation's own names, whose spans the handler has already pushed, so that
    // "draft" can be added at the end of both lists.
    std::vector<std::string_view> names(row.bytes.begin(), row.bytes.end());
    if (shown.summary) {
        json.key("state");
        write_summary(json, *shown.summary);
        const std::string& list = session.list_text();
        json.key("draft").begin_object().field("size", list.size()).end_object();
        // The size is told in either case, but the text goes along only when it fits: with a limit
        // of 4096, a list of 4096 bytes is carried and one of 4097 is not. Name and span are added
        // together to keep the two lists in step.
        if (list.size() <= keep) {
            answer.bytes.push_back(bytes_of(list));
            names.push_back("draft");
        }
    }
    // Written only now, since whether "draft" is among the names was settled just above.
    json.key("bytes").begin_array();
    for (const std::string_view name : names) {
        json.string(name);
    }
    // Each window's "first" is the number the request asked for, passed back unchanged, even when
    // its items are empty.
    const InSight sight = sight_of(rest);
    json.end_array().key("windows").begin_object();
    write_window(json, "rows", sight.first_row);
    write_rows(json, shown.rows);
    json.end_object();
    write_window(json, "diagnostics", sight.first_diagnostic);
    write_diagnostics(json, shown.diagnostics);
    json.end_object();
    write_window(json, "console", sight.first_console_line);
    write_lines(json, shown.console);
    // Closes the console window, then "windows", then the whole answer.
    json.end_object().end_object().end_object();
}

} // namespace zt::web
