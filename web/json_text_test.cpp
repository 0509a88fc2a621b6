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
    };
    for (const auto& [bytes, json] : cases) {
        EXPECT_EQ(json_of(bytes), json) << bytes;
    }
}

} // namespace
} // namespace zt::web
