/*
 * Writes the messages of a conversion, decides how its list ends, and runs a whole conversion in
 * memory. The end_of_list() overloads lead to one loop that feeds the rest of the list to an
 * EndOfListScan until the warnings are settled. warn_end() turns that decision into messages.
 * convert_in_memory() gathers echo, warnings and image into one Conversion, with the report
 * printed after the last echo line.
 */
#include "convert/conversion.hpp"

#include "channels/list_end.hpp"

namespace zt {

void warn_no_slot(BufferedWriter& warnings, std::string_view image_name, std::int16_t channel)
{
    warnings.put(image_name);
    warnings.put(": channel ");
    warnings.put_number(channel);
    warnings.put_line(" has no slot; its record was not stored");
}

void warn_early_end(BufferedWriter& warnings, std::string_view list_name, std::uint64_t line)
{
    warnings.put(list_name);
    warnings.put(":");
    warnings.put_number(line);
    warnings.put_line(": the list ends here: this line and the rest of the file are not read");
}

void warn_cut_at_ctrl_z(BufferedWriter& warnings, std::string_view list_name, std::uint64_t line)
{
    warnings.put(list_name);
    warnings.put(":");
    warnings.put_number(line);
    warnings.put_line(
        ": the list ends here at a byte 26 (Ctrl+Z): the rest of the file is not read");
}

void print_report(BufferedWriter& out, std::string_view model_name, std::uint64_t programmed_count)
{
    // The echo lines end themselves, so this line end leaves a blank line before the report.
    out.end_line();
    out.put(model_name);
    out.put_line(": Processing Succesfully Completed !");
    out.put("Channels Programmed: ");
    out.put_number(programmed_count);
    out.end_line();
}

// The advice is empty for a plain list, so callers test the encoding first, as warn_end() does.
void warn_encoding(BufferedWriter& warnings, std::string_view list_name, ListEncoding encoding)
{
    warnings.put(list_name);
    warnings.put(": ");
    warnings.put_line(encoding_advice(encoding));
}

EndOfList end_of_list(ChannelListReader& list, std::span<char> block)
{
    return end_of_list(list, list.ending(), block);
}

EndOfList end_of_list(ChannelListReader& list, const ListEnding& ending, std::span<char> block)
{
    int error = 0;
    // The errno is dropped here; callers that need it pass their own `error`.
    return end_of_list(list, ending, block, error);
}

EndOfList end_of_list(ChannelListReader& list, const ListEnding& ending, std::span<char> block,
                      int& error)
{
    EndOfListScan scan(ending);
    ReadResult got{};
    while (!scan.warnings_known()) {
        got = list.read_rest(block);
        if (got.size == 0) {
            break; // the end of the file, or a failure to read on
        }
        scan.take({block.data(), got.size});
    }
    // Size 0 alone does not tell the end of the file from a failure; the errno of the last read
    // does.
    error = got.error;
    return scan.end();
}

std::uint64_t warn_end(BufferedWriter& warnings, const Model& model, const EndOfList& decided)
{
    const std::uint64_t line = decided.early_end_line();
    if (line != 0) {
        warn_early_end(warnings, model.list_file, line);
    } else if (const std::uint64_t cut = decided.cut_line(); cut != 0) {
        warn_cut_at_ctrl_z(warnings, model.list_file, cut);
    }
    if (line == 1 && decided.encoding != ListEncoding::plain) {
        warn_encoding(warnings, model.list_file, decided.encoding);
    }
    return line;
}

// Moves the list forward through read_rest(), so bytes looked at here are not given again by a
// later read.
std::uint64_t early_end_line(ChannelListReader& list, std::span<char> block)
{
    return end_of_list(list, block).early_end_line();
}

std::unique_ptr<Conversion> convert_in_memory(ByteSource& list, const Model& model,
                                              const ConversionBuffers& buffers)
{
    auto conversion = std::make_unique<Conversion>();
    StringWriter console(buffers.writer);
    StringWriter warnings(buffers.writer);
    const auto reader = std::make_unique<ChannelListReader>(buffers.list);
    reader->open(list);
    // The callback notes each entry after its record was offered to the image, so a channel
    // without a slot is listed too.
    conversion->end =
        convert_list(*reader, conversion->image, console.writer(), warnings.writer(), model,
                     [&](const ListLine& line) {
                         conversion->entries.push_back({line.number, line.entry.channel});
                     });
    print_report(console.writer(), model.name, conversion->end.programmed_count);
    // Both texts are taken after the last write to their writers; the report has to be in the
    // console text by then.
    conversion->console = console.take();
    conversion->warnings = warnings.take();
    return conversion;
}

std::unique_ptr<Conversion> convert_in_memory(std::string_view list, const Model& model,
                                              const ConversionBuffers& buffers)
{
    MemorySource source(list);
    return convert_in_memory(source, model, buffers);
}

} // namespace zt
