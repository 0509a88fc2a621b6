// The table of subcommands: what a row's handler makes of its operands.
#include "ztimage/commands.hpp"

#include "image/image_slots.hpp"
#include "platform/buffered_writer.hpp"
#include "platform/byte_stream.hpp"
#include "tests/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

namespace zt {
namespace {

using test::blank_slots;

// The diff subcommand names the image whose read failed, OLD or NEW, whichever side of the
// comparison it was on.
TEST(DiffCommand, NamesTheImageWhoseReadFailed)
{
    // The row is found by its kind, so the test does not depend on where diff stands in the table.
    const auto& rows = command_rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [](const CommandRow& r) { return r.kind == CommandKind::diff; });
    // An assertion that ends the test here, since the loops below call the handler through row.
    ASSERT_NE(row, rows.end());
    const std::string image = blank_slots(8);
    for (const std::size_t failing : {std::size_t{0}, std::size_t{1}}) {
        // A failure is tried before any byte has been given and after three slots, 48 of the
        // image's 128 bytes.
        for (const std::size_t read_first : {std::size_t{0}, 3 * slot_size}) {
            // Only the failing side is cut to read_first bytes and given EIO; the other gets the
            // whole image and 0, so a result naming the wrong side shows.
            test::ChunkedSource old_source(
                std::string_view(image).substr(0, failing == 0 ? read_first : image.size()),
                slot_size, failing == 0 ? EIO : 0);
            test::ChunkedSource new_source(
                std::string_view(image).substr(0, failing == 1 ? read_first : image.size()),
                slot_size, failing == 1 ? EIO : 0);
            StringSink out_sink;
            StringSink error_sink;
            BufferedWriter out(out_sink, false);
            BufferedWriter errors(error_sink, false);
            CommandInput input{false, {}, {}, nullptr, {}, out, errors};
            // OLD goes in at index 0 and NEW at index 1, which is what lets failing be compared
            // with failed_file directly.
            input.streams = {ImageStream{"OLD", &old_source}, ImageStream{"NEW", &new_source}};
            const CommandResult result = row->handler(input);
            EXPECT_EQ(result.read_error, EIO) << failing << " " << read_first;
            EXPECT_EQ(result.failed_file, failing) << failing << " " << read_first;
        }
    }
}

} // namespace
} // namespace zt
