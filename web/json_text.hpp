// JSON text for the page's script, written by one small writer: objects with named fields,
// arrays, strings, whole numbers and truth values.
//
//   JsonWriter json(out);
//   json.begin_object().field("rows", 3).key("cells").begin_array().string("7").end_array();
//   json.end_object();   // {"rows":3,"cells":["7"]}
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace zt::web {

// Appends `bytes` as a JSON string. A valid UTF-8 sequence stands as it is; any other byte
// (a remark in a Windows code page, say) stands for the character of its value, as Latin-1
// reads it, so no byte of a list is ever lost to the page.
void append_json_string(std::string& out, std::string_view bytes);

template <std::integral Number> void append_json_number(std::string& out, Number n)
{
    out += std::to_string(n);
}

// Writes JSON into `out`, putting the commas and colons where they go. It does not check the
// shape: a key stands in an object, each begin has its end.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& begin_object() { return open('{'); }
    JsonWriter& end_object() { return close('}'); }
    JsonWriter& begin_array() { return open('['); }
    JsonWriter& end_array() { return close(']'); }
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view bytes);
    template <std::integral Number> JsonWriter& number(Number n)
    {
        before_value();
        append_json_number(out_, n);
        return *this;
    }
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    // Appends text that is JSON already (a value written by another JsonWriter).
    JsonWriter& raw(std::string_view json);

    JsonWriter& field(std::string_view name, std::string_view bytes)
    {
        return key(name).string(bytes);
    }
    JsonWriter& field(std::string_view name, const char* bytes) { return key(name).string(bytes); }
    JsonWriter& field(std::string_view name, bool value) { return key(name).boolean(value); }
    template <std::integral Number> JsonWriter& field(std::string_view name, Number n)
    {
        return key(name).number(n);
    }

private:
    JsonWriter& open(char bracket);
    JsonWriter& close(char bracket);
    void before_value();

    std::string& out_;
    std::vector<bool> has_items_; // for each open object or array
    bool after_key_ = false;
};

} // namespace zt::web
