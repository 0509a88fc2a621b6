// The page's operations, one table: each by the name the page's script gives it, its arguments,
// whether it may change the list (the model, or whether the list is saved: it is then answered
// with the summary), whether it leaves the rows as they are so that a cell being typed in keeps
// its text, whether a draft kept in the browser replays it, the bytes it hands out beside its
// answer, and the handler that runs it on the session. The C interface (page_api.cpp) runs a
// request by its row; the page's worker and script read the table as JSON (write_operations),
// the worker to pass each request's arguments, the script to know what each operation does.
//
// A request's words: each argument as its row declares it (a number or a flag in one word, a
// text in two, its address and its size in bytes), then what is in sight (the first row and how
// many, the first diagnostic and how many, the first echo line and how many), then the longest
// list whose text the answer is to carry for the draft. Its answer is JSON,
//
//   {"outcome": ..., "state": SUMMARY, "draft": {"size": N}, "bytes": ["list", ...],
//    "windows": {"rows": {"first": F, "items": [...]}, "diagnostics": ..., "console": ...}}
//
// ("state" and "draft" after a change alone), and the bytes that "bytes" names, in its order:
// those of the operation (a download's list and image, a table), then, when the list is no
// longer than the draft takes, its text ("draft").
#pragma once

#include "web/json_text.hpp"
#include "web/page_session.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zt::web {

enum class ArgumentKind : std::uint8_t {
    number, // a whole number, not negative
    flag,   // true or false
    text,   // bytes: a file's, or text in UTF-8
};

struct Argument {
    std::string_view name;
    ArgumentKind kind;
};

// The arguments of a request, read by the names its row declares (a name it does not declare
// reads as 0, false or empty).
class Arguments {
public:
    Arguments(std::span<const Argument> declared, std::span<const std::size_t> words);

    [[nodiscard]] std::size_t number(std::string_view name) const;
    [[nodiscard]] bool flag(std::string_view name) const { return number(name) != 0; }
    [[nodiscard]] std::string_view text(std::string_view name) const;
    // How many words the arguments take.
    [[nodiscard]] std::size_t words() const { return words_taken_; }

private:
    // Where the argument `name` stands among the words; words_.size() for none.
    [[nodiscard]] std::size_t at(std::string_view name, ArgumentKind kind) const;

    std::span<const Argument> declared_;
    std::span<const std::size_t> words_;
    std::size_t words_taken_ = 0;
};

// What an operation answers with: its outcome, a JSON value written into `outcome`, and the
// bytes it hands out beside it, in the order its row names them.
struct OperationAnswer {
    JsonWriter& outcome;
    std::vector<std::span<const std::uint8_t>>& bytes;
    std::string& made; // room for bytes made for this answer, kept as long as it is
};

struct OperationRow {
    std::string_view name; // "setCell": as the page's script names it
    std::span<const Argument> arguments;
    bool changes;      // it may change the list (or the model, or whether it is saved)
    bool keeps_typing; // it leaves the rows as they are
    bool replayed;     // a draft replays it, when the worker had not answered it
    std::span<const std::string_view> bytes; // the names of the bytes it hands out
    // Runs the operation; gives whether it changed the list (the model, whether it is saved).
    bool (*run)(PageSession& session, const Arguments& arguments, OperationAnswer& answer);
};

std::span<const OperationRow> page_operations();

// The table as JSON: {"setCell": {"index": 6, "arguments": [{"name": "list", "kind":
// "number"}, ...], "changesList": true, "keepsTyping": true, "replayed": true, "bytes": []}, ...}
void write_operations(JsonWriter& json);

// The answer to a request: its JSON, and the bytes it names, which stand in the session (or in
// `made`) until the next request.
struct RequestAnswer {
    std::string json;
    std::vector<std::span<const std::uint8_t>> bytes;
    std::string made;
};

// Runs the request of the operation of index `index` in the table, with `words`, on `session`.
// An index past the table's end is answered with {"error": ...} alone.
void answer_request(PageSession& session, std::size_t index, std::span<const std::size_t> words,
                    RequestAnswer& answer);

} // namespace zt::web
