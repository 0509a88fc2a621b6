#include "web/json_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zt::web {
namespace {

std::string json_of(std::string_view bytes)
{
    std::string out;
    append_json_string(out, bytes);
    return out;
}

TEST(JsonString, EscapesWhatJsonCannotHoldAndKeepsEveryByte)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", R"("")"},
        {R"(a "b" \c)", R"("a \"b\" \\c")"},
        {"\n\r\t\x1a\x7f", R"("\u000a\u000d\u0009\u001a\u007f")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb",
         "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xbb\""},
        // Bytes of no valid UTF-8 sequence stand for the Latin-1 characters of their values.
        {"caf\xe9", R"("caf\u00e9")"},
        {"\xc0\xaf", R"("\u00c0\u00af")"},           // an overlong "/"
        {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"}, // a surrogate
        {"\xe2\x82", R"("\u00e2\u0082")"},           // cut short
        {"\xff\xfe", R"("\u00ff\u00fe")"},
        // The edges of the four-byte range: below U+10000 a four-byte sequence is overlong;
        // U+10000 and U+10FFFF pass, and past U+10FFFF there are no characters.
        {"\xf0\x8f\xbf\xbf", R"("\u00f0\u008f\u00bf\u00bf")"},
        {"\xf0\x90\x80\x80", "\"\xf0\x90\x80\x80\""},
        {"\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
        {"\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
        // The edges of the two- and three-byte ranges (U+0080, U+07FF, U+0800, U+FFFF and the
        // overlong U+07FF below them) and of the surrogates (U+D7FF and U+E000 pass, U+DFFF
        // does not); a lead byte followed by no continuation byte.
        {"\xc1\xbf", R"("\u00c1\u00bf")"},
        {"\xc2\x80", "\"\xc2\x80\""},
        {"\xdf\xbf", "\"\xdf\xbf\""},
        {"\xe0\x9f\xbf", R"("\u00e0\u009f\u00bf")"},
        {"\xe0\xa0\x80", "\"\xe0\xa0\x80\""},
        {"\xef\xbf\xbf", "\"\xef\xbf\xbf\""},
        {"\xed\x9f\xbf", "\"\xed\x9f\xbf\""},
        {"\xed\xbf\xbf", R"("\u00ed\u00bf\u00bf")"},
        {"\xee\x80\x80", "\"\xee\x80\x80\""},
        {"\xc3(", R"("\u00c3(")"},
        {"\x80", R"("\u0080")"},
    };
    for (const auto& [bytes, json] : cases) {
        EXPECT_EQ(json_of(bytes), json) << bytes;
    }
}

TEST(JsonWriter, PutsCommasAndColonsBetweenTheParts)
{
    struct Case {
        void (*write)(JsonWriter&);
        std::string json;
    };
    const std::vector<Case> cases = {
        {[](JsonWriter& j) { j.begin_object().end_object(); }, "{}"},
        {[](JsonWriter& j) { j.begin_array().end_array(); }, "[]"},
        {[](JsonWriter& j) { j.null(); }, "null"},
        {[](JsonWriter& j) { j.begin_object().field("a", 1).field("b", "x").end_object(); },
         R"({"a":1,"b":"x"})"},
        {[](JsonWriter& j) {
             j.begin_array().number(-3).boolean(true).boolean(false).null().string("").end_array();
         },
         R"([-3,true,false,null,""])"},
        {[](JsonWriter& j) {
             j.begin_object().key("rows").begin_array();
             j.begin_object().field("ok", true).end_object();
             j.begin_object().key("c").begin_array().end_array().end_object();
             j.end_array().key("n").null().key("raw").raw("[1]").end_object();
         },
         R"({"rows":[{"ok":true},{"c":[]}],"n":null,"raw":[1]})"},
    };
    for (const Case& c : cases) {
        std::string out;
        JsonWriter json(out);
        c.write(json);
        EXPECT_EQ(out, c.json);
    }
}

} // namespace
} // namespace zt::web
