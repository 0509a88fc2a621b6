// SCREEN.EXE, a DOS side of the tests: writes the text of the screen, as the BIOS shows it, to a
// file, one line a row, trailing blanks cut, each line ending with CR LF. DOSBox's shell sets
// standard output back to the console after every redirected command of a batch file, so a
// batch file's own words are seen only on the screen.
//
//   SCREEN.EXE FILE
#include "platform/dos/dos_services.hpp"

#include <array>
#include <cstdint>

namespace {

constexpr std::uint8_t columns = 80;
constexpr std::uint8_t rows = 25;

// The character at `row`, `column` of page 0 (int 10h: 02h moves the cursor, 08h reads there).
char character_at(std::uint8_t row, std::uint8_t column)
{
    std::uint16_t ax = 0x0200;
    const std::uint16_t position = static_cast<std::uint16_t>(row << 8U | column);
    asm volatile("int $0x10" : "+a"(ax) : "b"(0), "d"(position) : "memory", "cc");
    ax = 0x0800;
    asm volatile("int $0x10" : "+a"(ax) : "b"(0) : "memory", "cc");
    return static_cast<char>(ax & 0xFF);
}

std::array<char, (columns + 2) * rows> text{};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    std::uint16_t n = 0;
    for (std::uint8_t row = 0; row < rows; ++row) {
        std::uint16_t end = n;
        for (std::uint8_t column = 0; column < columns; ++column) {
            const char c = character_at(row, column);
            text[n++] = c;
            if (c != ' ' && c != '\0') {
                end = n;
            }
        }
        n = end;
        text[n++] = '\r';
        text[n++] = '\n';
    }
    const zt::dos::Answer file = zt::dos::create_file(argv[1]);
    if (file.error != 0) {
        return 1;
    }
    const zt::dos::Answer written = zt::dos::write_file(file.value, text.data(), n);
    zt::dos::close_file(file.value);
    return written.error == 0 && written.value == n ? 0 : 1;
}
