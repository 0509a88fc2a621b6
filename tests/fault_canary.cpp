// A program that ignores the outcome of its writes: what the fault matrix must judge silent. It
// reads its standard input to the end, then writes two lines to standard output and exits 0
// whatever became of them.
#include <unistd.h>

#include <array>

int main()
{
    std::array<char, 256> block{};
    while (::read(0, block.data(), block.size()) > 0) {
    }
    constexpr char first[] = "a line that may be lost\n";
    constexpr char second[] = "and another\n";
    [[maybe_unused]] const auto a = ::write(1, first, sizeof first - 1);
    [[maybe_unused]] const auto b = ::write(1, second, sizeof second - 1);
    return 0;
}
