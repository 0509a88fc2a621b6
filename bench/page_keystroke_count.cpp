// One keystroke of the page for callgrind to count: opens LIST (a file, or "example", or a
// number of generated entries) and types KEYS keys (1 unless given) into its middle row, each
// in keystroke_for_count, which callgrind's --toggle-collect names.
#include "bench/bench_support.hpp"
#include "bench/page_keystroke.hpp"

#include <cstddef>
#include <cstdlib>
#include <string>

namespace {

[[gnu::noinline]] void keystroke_for_count(zt::bench::PageDriver& page, std::size_t key)
{
    page.keystroke(key);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    const std::string what = argv[1];
    const std::string list =
        what == "example" ? zt::bench::example_list() : zt::bench::generated_list(std::stoul(what));
    const std::size_t keys = argc > 2 ? std::stoul(argv[2]) : 1;
    zt::bench::PageDriver page(list);
    for (std::size_t key = 0; key < keys; ++key) {
        keystroke_for_count(page, key + 1); // not the first key of the cell: as typing goes on
    }
    return EXIT_SUCCESS;
}
