// The page's worker, natively: one list opened through the page's C interface, and keystrokes
// typed into a cell in the middle of it, each one request answered as the worker has it
// answered (the cell set, the list analysed and summed up, the rows, diagnostics and echo lines
// in sight, the list's text for the draft).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zt::bench {

class PageDriver {
public:
    explicit PageDriver(std::string_view list);
    // Types one key into the second value of the middle row: `key` chooses the cell's text.
    void keystroke(std::size_t key);
    // The same into its channel, which so changes from key to key.
    void channel_keystroke(std::size_t key);
    [[nodiscard]] std::size_t rows() const { return rows_; }

private:
    void type(std::size_t cell, std::string_view text, bool fresh);

    std::size_t rows_ = 0;
    std::size_t row_ = 0;
    std::uint64_t list_ = 0;
};

// The example list, examples/ZT310.prg.
std::string example_list();

} // namespace zt::bench
