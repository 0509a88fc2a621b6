// The page's requests made as its worker makes them: an operation of the table by its index,
// its arguments in the words its row declares, what is in sight, and the draft's limit.
#include "web/page_operations.hpp"

#include "convert/conversion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zt::web {
namespace {

// The operation of the table named `name`, or nothing.
const OperationRow* operation_named(std::string_view name)
{
    const std::span<const OperationRow> rows = page_operations();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [name](const OperationRow& r) { return r.name == name; });
    return row == rows.end() ? nullptr : &*row;
}

// A request: the operation by name, its arguments by name (numbers and flags as numbers, texts
// as strings), what is in sight and the longest list the draft takes.
struct Request {
    std::string op;
    std::map<std::string, std::size_t> numbers{};
    std::map<std::string, std::string> texts{};
    InSight sight{};
    std::size_t keep = 0;

    RequestAnswer run(PageSession& session) const
    {
        const OperationRow* row = operation_named(op);
        EXPECT_NE(row, nullptr) << op;
        std::vector<std::size_t> words;
        for (const Argument& argument : row->arguments) {
            const std::string name(argument.name);
            if (argument.kind == ArgumentKind::text) {
                const auto text = texts.find(name);
                EXPECT_NE(text, texts.end()) << op << " " << name;
                words.push_back(reinterpret_cast<std::size_t>(text->second.data()));
                words.push_back(text->second.size());
            } else {
                const auto number = numbers.find(name);
                EXPECT_NE(number, numbers.end()) << op << " " << name;
                words.push_back(number->second);
            }
        }
        for (const std::size_t word :
             {sight.first_row, sight.rows, sight.first_diagnostic, sight.diagnostics,
              sight.first_console_line, sight.console_lines, keep}) {
            words.push_back(word);
        }
        RequestAnswer answer;
        answer_request(session, static_cast<std::size_t>(row - page_operations().data()), words,
                       answer);
        return answer;
    }
};

bool holds(const std::string& json, const std::string& text)
{
    return json.find(text) != std::string::npos;
}

std::string bytes_text(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A session with `list` open, as the page leaves it after opening a file.
PageSession opened(const std::string& list)
{
    PageSession session;
    Request{"openList", {{"dropped", 0}}, {{"bytes", list}, {"name", "ZT310.prg"}}}.run(session);
    return session;
}

TEST(PageOperations, EachHasANameOfItsOwnAndArgumentsOfTheirOwn)
{
    std::set<std::string_view> names;
    for (const OperationRow& row : page_operations()) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        std::set<std::string_view> arguments;
        for (const Argument& argument : row.arguments) {
            EXPECT_TRUE(arguments.insert(argument.name).second) << row.name << " " << argument.name;
        }
        EXPECT_EQ(operation_named(row.name), &row);
        // What a draft replays is an edit of the list: it changes it, and names it.
        if (row.replayed) {
            EXPECT_TRUE(row.changes) << row.name;
        }
    }
    EXPECT_EQ(operation_named("noSuchOperation"), nullptr);
    std::string json;
    JsonWriter writer(json);
    write_operations(writer);
    for (std::size_t i = 0; i < page_operations().size(); ++i) {
        const OperationRow& row = page_operations()[i];
        EXPECT_TRUE(holds(json, "\"" + std::string(row.name) +
                                    "\":{\"index\":" + std::to_string(i) + ",\"arguments\":["))
            << row.name;
    }
    EXPECT_TRUE(holds(json, "\"setCell\":{\"index\":6,\"arguments\":[{\"name\":\"list\",\"kind\":"
                            "\"number\"},{\"name\":\"row\",\"kind\":\"number\"},{\"name\":"
                            "\"cell\",\"kind\":\"number\"},{\"name\":\"text\",\"kind\":\"text\"},"
                            "{\"name\":\"fresh\",\"kind\":\"flag\"}],\"changesList\":true,"
                            "\"keepsTyping\":true,\"replayed\":true,\"bytes\":[]}"))
        << json;
}

// A key typed is answered in the same call with the summary of the list it changed and the rows,
// diagnostics and echo lines in sight; a request that changes nothing with what is in sight.
TEST(PageOperations, AChangeAnswersWithItsSummaryAndWhatIsInSight)
{
    PageSession session = opened("1 433125 145000\n2 433125 145000\n3 433125 145000\n");
    const std::size_t list = session.editor().list_number();
    const RequestAnswer typed = Request{
        "setCell",
        {{"list", list}, {"row", 1}, {"cell", 2}, {"fresh", 1}},
        {{"text", "1450"}},
        {1, 2, 0, 5, 1, 1}}.run(session);
    EXPECT_EQ(session.list_text(), "1 433125 145000\n2 433125 1450\n3 433125 145000\n");
    EXPECT_TRUE(holds(typed.json, "\"outcome\":{\"changed\":true"));
    EXPECT_TRUE(holds(typed.json, "\"state\":{\"list\":" + std::to_string(list) + ",\"rows\":3,"));
    EXPECT_TRUE(holds(typed.json, "\"counts\":\"3 entries, 0 errors, 0 warnings\""));
    EXPECT_TRUE(holds(typed.json, "\"rows\":{\"first\":1,\"items\":[{\"cells\":[\"2\",\"433125\","
                                  "\"1450\",\"\"]"));
    EXPECT_TRUE(holds(typed.json, "{\"cells\":[\"3\","));
    EXPECT_FALSE(holds(typed.json, "{\"cells\":[\"1\",")); // row 0 is out of sight
    EXPECT_TRUE(holds(typed.json, "\"diagnostics\":{\"first\":0,\"items\":[{\"line\":2,"));
    const std::string echo = session.console(1, 1).at(0);
    EXPECT_TRUE(holds(typed.json, "\"console\":{\"first\":1,\"items\":[\"" + echo + "\"]}"));
    EXPECT_EQ(echo + '\n', convert_in_memory(std::string_view("2 433125 1450\n"), models.front())
                               ->console.substr(0, echo.size() + 1));

    const RequestAnswer looked =
        Request{"problemAfter", {{"row", 0}}, {}, {0, 1, 0, 0, 0, 0}}.run(session);
    EXPECT_FALSE(holds(looked.json, "\"state\""));
    EXPECT_TRUE(holds(looked.json, "\"problem\":{\"line\":2,\"severity\":\"note\""));
    EXPECT_TRUE(holds(looked.json, "\"rows\":{\"first\":0,\"items\":[{\"cells\":[\"1\","));
    // An edit of another list than the one open changes nothing, and is not summed up.
    const RequestAnswer stale = Request{
        "setCell",
        {{"list", list + 1}, {"row", 0}, {"cell", 0}, {"fresh", 1}},
        {{"text", "9"}}}.run(session);
    EXPECT_TRUE(holds(stale.json, "\"outcome\":{\"changed\":false"));
    EXPECT_FALSE(holds(stale.json, "\"state\""));
}

// The list's text goes with the answer for the draft when it is no longer than the draft takes,
// and only its length when it is longer.
TEST(PageOperations, TheDraftCarriesTheListWhenItIsShortEnough)
{
    const std::string list = "1 433125 145000\n";
    PageSession session;
    RequestAnswer kept =
        Request{"openList", {{"dropped", 0}}, {{"bytes", list}, {"name", "a.prg"}}, {}, 16}.run(
            session);
    EXPECT_TRUE(holds(kept.json, "\"draft\":{\"size\":16},\"bytes\":[\"draft\"]"));
    ASSERT_EQ(kept.bytes.size(), 1u);
    EXPECT_EQ(bytes_text(kept.bytes[0]), list);
    const RequestAnswer too_long =
        Request{"openList", {{"dropped", 0}}, {{"bytes", list}, {"name", "a.prg"}}, {}, 15}.run(
            session);
    EXPECT_TRUE(holds(too_long.json, "\"draft\":{\"size\":16},\"bytes\":[]"));
    EXPECT_TRUE(too_long.bytes.empty());
}

TEST(PageOperations, DownloadsHandOutTheListAndItsImageAndATableItsText)
{
    const std::string list = "1 433125 145000 net\n7 216000 0\n";
    PageSession session = opened(list);
    const RequestAnswer files = Request{"downloads"}.run(session);
    EXPECT_TRUE(holds(files.json, "\"bytes\":[\"list\",\"image\"]"));
    ASSERT_EQ(files.bytes.size(), 2u);
    EXPECT_EQ(bytes_text(files.bytes[0]), list);
    const auto conversion = convert_in_memory(std::string_view(list), models.front());
    EXPECT_EQ(bytes_text(files.bytes[1]), bytes_text(conversion->image.bytes()));
    const RequestAnswer table =
        Request{"table", {{"header", 1}}, {{"separator", "semicolon"}}}.run(session);
    EXPECT_TRUE(holds(table.json, "\"bytes\":[\"table\"]"));
    ASSERT_EQ(table.bytes.size(), 1u);
    EXPECT_EQ(bytes_text(table.bytes[0]), session.table_text("semicolon", true));
    EXPECT_NE(bytes_text(table.bytes[0]).find("1;433125;145000;net"), std::string::npos);
}

TEST(PageOperations, EditsOfRowsSayWhatTheyDid)
{
    PageSession session = opened("1 433125 0\n2 433125 0 net\n3 433125 0\n");
    const std::size_t list = session.editor().list_number();
    const auto status_of = [&](const Request& request) { return request.run(session).json; };
    EXPECT_TRUE(holds(status_of({"deleteRows", {{"list", list}, {"first", 2}, {"count", 1}}}),
                      "\"status\":\"Deleted line 3.\""));
    EXPECT_TRUE(
        holds(status_of({"pasteRows", {{"list", list}, {"at", 0}}, {{"text", "7\t216000\t0\n"}}}),
              "\"status\":\"Pasted lines into the list.\""));
    EXPECT_EQ(session.list_text(), "7 216000 0\n1 433125 0\n2 433125 0 net\n");
    EXPECT_TRUE(holds(status_of({"deleteRows", {{"list", list}, {"first", 0}, {"count", 2}}}),
                      "\"status\":\"Deleted 2 lines.\""));
    EXPECT_TRUE(holds(status_of({"deleteRows", {{"list", list}, {"first", 5}, {"count", 1}}}),
                      "{\"changed\":false,\"status\":\"\"}"));
    PageSession filled = opened("7 433125 0\n1 433125 0\n1 433125 0\n");
    EXPECT_TRUE(holds(
        Request{"fillDown", {{"list", filled.editor().list_number()}, {"first", 0}, {"count", 3}}}
            .run(filled)
            .json,
        "\"status\":\"Filled down the channels of 3 lines, each one after the line "
        "before.\""));
    EXPECT_EQ(filled.list_text(), "7 433125 0\n8 433125 0\n9 433125 0\n");
    EXPECT_TRUE(holds(
        Request{"moveRows",
                {{"list", filled.editor().list_number()}, {"first", 0}, {"count", 1}, {"to", 2}}}
            .run(filled)
            .json,
        "\"changed\":true"));
    EXPECT_EQ(filled.list_text(), "8 433125 0\n9 433125 0\n7 433125 0\n");
    Request{"addRow", {{"list", filled.editor().list_number()}, {"at", 1}}}.run(filled);
    EXPECT_EQ(filled.editor().document().row_count(), 4u);
    EXPECT_EQ(filled.editor().document().row(1), "");
}

// The first request of the page tells it the models, the map and the operations, and sums the
// list up; every operation answers with an outcome and what is in sight, whatever its arguments.
TEST(PageOperations, InfoTellsTheTableAndEveryOperationAnswers)
{
    PageSession session;
    const RequestAnswer info = Request{"info"}.run(session);
    EXPECT_TRUE(holds(info.json, "\"models\":[{\"name\":\"ZT310\""));
    EXPECT_TRUE(holds(info.json, "\"operations\":{\"info\":{\"index\":0,"));
    EXPECT_TRUE(holds(info.json, "\"state\":{"));
    for (const OperationRow& row : page_operations()) {
        Request request{std::string(row.name)};
        for (const Argument& argument : row.arguments) {
            if (argument.kind == ArgumentKind::text) {
                request.texts[std::string(argument.name)] = "";
            } else {
                request.numbers[std::string(argument.name)] = 0;
            }
        }
        const RequestAnswer answer = request.run(session);
        EXPECT_TRUE(answer.json.starts_with("{\"outcome\":")) << row.name << ": " << answer.json;
        EXPECT_TRUE(answer.json.ends_with("\"items\":[]}}}")) << row.name << ": " << answer.json;
    }
    RequestAnswer none;
    answer_request(session, page_operations().size(), {}, none);
    EXPECT_EQ(none.json, "{\"error\":\"no such operation\"}");
}

} // namespace
} // namespace zt::web
