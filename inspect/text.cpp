/*
 * Holds the wording that the subcommands share. Readings and slots come back as strings for the
 * caller to place, while findings, counts and complaints go straight to a writer as whole lines.
 * The check ties these together, writing each finding as it is reported and the counts last.
 */
#include "inspect/text.hpp"

namespace zt {

std::string reading_text(const RecordReading& reading)
{
    return std::to_string(reading.first_value) + ' ' + std::to_string(reading.second_value);
}

std::string slot_text(const Slot& slot)
{
    switch (slot.kind) {
    case SlotKind::blank:
        return "blank";
    case SlotKind::placed:
        return reading_text(slot.reading);
    case SlotKind::malformed:
        // Leaves the switch for the return behind it, so the function ends in a return whatever
        // the kind.
        break;
    }
    return "malformed (" + hex_text(slot.bytes) + ")";
}

void write_finding(BufferedWriter& out, std::string_view name, const Finding& finding)
{
    out.put(name);
    out.put(":");
    out.put_number(finding.line);
    out.put(": ");
    out.put(severity_name(finding.severity));
    out.put(": ");
    out.put_line(finding.message);
}

void write_check_counts(BufferedWriter& out, const CheckCounts& counts)
{
    // "entry" needs its plural spelled out; the other two just take an "s".
    out.put_line(count_of(counts.entries, "entry", "entries") + ", " +
                 count_of(counts.errors, "error") + ", " + count_of(counts.warnings, "warning"));
}

CheckOutcome check_list(ByteSource& list, std::string_view name, BufferedWriter& report,
                        const CheckBufferSizes& sizes)
{
    // Passing a callback picks the other overload, so this does not call itself.
    const CheckOutcome outcome = check_list(
        list, [&](const Finding& finding) { write_finding(report, name, finding); }, sizes);
    // Findings written before a read error stay in the report.
    if (outcome.read_error == 0) {
        write_check_counts(report, outcome.counts);
    }
    return outcome;
}

void complain(BufferedWriter& errors, std::string_view name, std::string_view message)
{
    errors.put("ztimage: ");
    errors.put(name);
    errors.put(": ");
    errors.put_line(message);
}

} // namespace zt
