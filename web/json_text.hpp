// JSON text for the page's script: the few shapes the bindings hand over.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

namespace zt::web {

// Appends `bytes` as a JSON string. A valid UTF-8 sequence stands as it is; any other byte
// (a remark in a Windows code page, say) stands for the character of its value, as Latin-1
// reads it, so no byte of a list is ever lost to the page.
void append_json_string(std::string& out, std::string_view bytes);

template <std::integral Number> void append_json_number(std::string& out, Number n)
{
    out += std::to_string(n);
}

} // namespace zt::web
