// The bindings of the browser page: a small C interface over one page session, through which the
// page's worker makes each request of the table of operations (web/page_operations.hpp).
//
// zt_operations() leaves the table as JSON, once. zt_call(INDEX, WORDS, COUNT) makes the request
// of the operation of that index in the table, its arguments and what is in sight in the COUNT
// words at WORDS (texts and files in the module's memory, each as its address and size), and
// leaves its answer: zt_result_count() results, the first its JSON, then the bytes it names, each
// at zt_result_data(I), zt_result_size(I) bytes long, valid until the next call. The list's text
// and the image come as the bytes themselves, and only when the request asks for them.
#include "web/json_text.hpp"
#include "web/page_operations.hpp"
#include "web/page_session.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#ifdef ZT_PAGE_MODULE // the WebAssembly module keeps every function it exports
#include <emscripten/emscripten.h>
#define ZT_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else // the benchmarks call the same functions natively
#define ZT_EXPORT extern "C"
#endif

namespace zt::web {
namespace {

PageSession& session()
{
    static PageSession the_session;
    return the_session;
}

RequestAnswer& answer()
{
    static RequestAnswer the_answer;
    return the_answer;
}

// Result `index`: the answer's JSON, then its bytes; nothing past them.
std::span<const std::uint8_t> result(std::size_t index)
{
    const RequestAnswer& a = answer();
    if (index == 0) {
        return {reinterpret_cast<const std::uint8_t*>(a.json.data()), a.json.size()};
    }
    return index <= a.bytes.size() ? a.bytes[index - 1] : std::span<const std::uint8_t>();
}

} // namespace
} // namespace zt::web

using namespace zt::web;

ZT_EXPORT void zt_operations()
{
    RequestAnswer& a = answer();
    a.json.clear();
    a.bytes.clear();
    JsonWriter json(a.json);
    write_operations(json);
}
ZT_EXPORT void zt_call(std::size_t index, const std::size_t* words, std::size_t count)
{
    answer_request(session(), index, {words, count}, answer());
}
ZT_EXPORT std::size_t zt_result_count()
{
    return 1 + answer().bytes.size();
}
ZT_EXPORT const std::uint8_t* zt_result_data(std::size_t index)
{
    return result(index).data();
}
ZT_EXPORT std::size_t zt_result_size(std::size_t index)
{
    return result(index).size();
}
