#include "channels/channel_list_reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zt {

namespace {

using namespace line_scan;

constexpr char ctrl_z_byte = text_bytes::end_of_text;

constexpr ListEnd reason_of(Scan scan)
{
    switch (scan) {
    case Scan::blank_line:
        return ListEnd::blank_line;
    case Scan::sign_without_digit:
        return ListEnd::sign_without_digit;
    case Scan::too_few_numbers:
        return ListEnd::too_few_numbers;
    default:
        break;
    }
    return ListEnd::not_a_number;
}

// Just past the last LF of data[0, size), or 0 when there is none. A block ends in mid-line, so
// the LF is near its end.
std::size_t past_last_lf(const char* data, std::size_t size)
{
    while (size != 0 && data[size - 1] != '\n') {
        --size;
    }
    return size;
}

} // namespace

// A line read one character at a time: a line with a CR where the numbers stand, or a line
// longer than the buffer, which is refilled under it. A CR is passed over as if it were not
// there, and one that does not stand before the LF is noted as stray. The text never runs out
// inside a line unless the list could not be read on.
class ChannelListReader::CharCursor {
public:
    explicit CharCursor(ChannelListReader& reader) : r_(reader) {}

    int peek()
    {
        for (;;) {
            const std::size_t at = r_.pos_ + crs_ahead_;
            if (at == r_.text_end_) {
                if (r_.pos_ == 0 && at == r_.buffer_size_) { // CRs fill the buffer: drop them now
                    r_.pos_ = at;
                    dropped_ += crs_ahead_;
                    crs_ahead_ = 0;
                    begun_ = true;
                }
                if (!r_.refill(begun_ || crs_ahead_ != 0)) {
                    ran_out_ = true;
                    return no_character;
                }
                continue;
            }
            const char c = r_.buffer_[at];
            if (c != carriage_return) {
                shown_ = c;
                return static_cast<unsigned char>(c);
            }
            ++crs_ahead_;
        }
    }
    // Takes the character that peek() showed, and the CRs before it.
    void advance()
    {
        if ((crs_ahead_ != 0 || dropped_ != 0) && shown_ != '\n') {
            stray_ = true;
        }
        r_.pos_ += crs_ahead_ + 1;
        crs_ahead_ = 0;
        dropped_ = 0;
        begun_ = true;
    }
    void skip_blanks()
    {
        while (is_blank(peek())) {
            advance();
        }
    }
    std::uint64_t take_digits()
    {
        std::uint64_t magnitude = 0;
        for (int c = peek(); is_digit(c); c = peek()) {
            magnitude = gather_digit(magnitude, c);
            advance();
        }
        return magnitude;
    }
    std::uint64_t take_few_digits() { return take_digits(); }
    [[nodiscard]] bool stray() const { return stray_; }
    [[nodiscard]] bool ran_out() const { return ran_out_; }
    // The CRs just before the reader's position that were dropped from the buffer to make room,
    // behind the last character taken.
    [[nodiscard]] std::size_t dropped() const { return dropped_; }

private:
    ChannelListReader& r_;
    std::size_t crs_ahead_ = 0; // CRs between the reader's position and the character shown
    std::size_t dropped_ = 0;
    bool begun_ = false; // a character of the line, or a CR, has been taken
    bool stray_ = false;
    bool ran_out_ = false;
    char shown_ = 0;
};

namespace {

// A line given whole, noting where each number begins (after its blanks) and where its digits
// end. CRs are passed over; the end of the text stands for the line's LF.
class PartsCursor {
public:
    explicit PartsCursor(std::string_view line, LineParts& parts) : line_(line), parts_(parts) {}

    int peek()
    {
        while (at_ < line_.size() && line_[at_] == carriage_return) {
            ++at_;
        }
        return at_ < line_.size() ? static_cast<unsigned char>(line_[at_]) : '\n';
    }
    void advance() { ++at_; }
    void skip_blanks()
    {
        while (is_blank(peek())) {
            advance();
        }
        parts_.numbers[parts_.numbers_found] = {at_, at_};
    }
    std::uint64_t take_digits()
    {
        std::uint64_t magnitude = 0;
        for (int c = peek(); is_digit(c); c = peek()) {
            magnitude = gather_digit(magnitude, c);
            advance();
        }
        parts_.numbers[parts_.numbers_found++].end = at_;
        return magnitude;
    }
    std::uint64_t take_few_digits() { return take_digits(); }

private:
    std::string_view line_;
    LineParts& parts_;
    std::size_t at_ = 0;
};

} // namespace

LineParts split_line(std::string_view line)
{
    LineParts parts;
    PartsCursor cursor(line, parts);
    std::array<std::uint32_t, 3> numbers{};
    std::uint8_t wrapped = 0;
    if (scan_numbers(cursor, numbers, wrapped) == Scan::entry) {
        parts.entry = make_entry(numbers);
        parts.remark_begin = parts.numbers[2].end;
    } else {
        for (std::size_t i = parts.numbers_found; i < parts.numbers.size(); ++i) {
            parts.numbers[i] = {parts.numbers[parts.numbers_found].begin,
                                parts.numbers[parts.numbers_found].begin};
        }
        parts.remark_begin = line.size();
    }
    return parts;
}

bool reads_as_one_number(std::string_view text)
{
    const LineParts parts = split_line(text);
    return parts.numbers_found != 0 && parts.numbers[0].begin == 0 &&
           parts.numbers[0].end == text.size();
}

ChannelListReader::ChannelListReader(std::size_t buffer_size)
    : buffer_size_(std::max<std::size_t>(buffer_size, 1)), buffer_(new char[buffer_size_ + padding])
{
}

void ChannelListReader::open(ByteSource& source)
{
    // The ending, where read_rest() begins, the byte 26 and the error of a failed read are set
    // where they happen, and read only after that.
    source_ = &source;
    state_ = SourceState::reading;
    ended_ = false;
    lf_appended_ = false;
    pos_ = 0;
    whole_lines_end_ = 0;
    text_end_ = 0;
    raw_end_ = 0;
    rest_crs_ = 0;
    buffer_offset_ = 0;
    line_ = 0;
    char_cursor_lines_ = 0;
}

void ChannelListReader::close()
{
    source_ = nullptr;
    state_ = SourceState::ended;
    ended_ = true;
}

std::optional<ListLine> ChannelListReader::next_entry()
{
    std::optional<ListLine> next;
    scan_entries([&next](const ListLine& line) {
        next = line;
        return false;
    });
    return next;
}

ChannelListReader::Step ChannelListReader::slow_step(ListLine& line, bool refused)
{
    if (ended_) {
        return Step::ended;
    }
    if (!refused) {
        if (whole_line_ready()) {
            return Step::whole_lines;
        }
        if (pos_ == text_end_) {
            end_of_text();
            return Step::ended;
        }
    }
    // The line the whole-line scan refused, one longer than the buffer, or one that a failed
    // read cut short: it may still show itself no entry before the failure.
    const auto read = scan_with_char_cursor();
    if (!read) {
        return Step::ended;
    }
    line = *read;
    return Step::line;
}

// The line at pos_, a character at a time: it holds a CR where the numbers stand, it is
// no entry, it is longer than the buffer, or a failed read cut it short.
std::optional<ListLine> ChannelListReader::scan_with_char_cursor()
{
    ++char_cursor_lines_;
    CharCursor cursor(*this);
    std::array<std::uint32_t, 3> numbers{};
    std::uint8_t wrapped = 0;
    std::size_t found = 0;
    const Scan scan = scan_numbers(cursor, numbers, wrapped, found);
    if (cursor.ran_out()) { // the list could not be read to the end of this line
        return end_of_text();
    }
    if (scan != Scan::entry) {
        end_at_line(reason_of(scan), pos_, cursor.stray(), cursor.dropped());
        ending_.numbers_read = static_cast<std::uint8_t>(found);
        ending_.channel = found != 0 ? make_entry(numbers).channel : std::int16_t{0};
        return std::nullopt;
    }
    ListLine line{make_entry(numbers), line_ + 1, wrapped, StrayCr::none, {}};
    if (!take_remark(line, cursor.dropped())) { // the list could not be read to its LF
        return end_of_text();
    }
    ++line_;
    if (cursor.stray()) {
        line.stray_cr = StrayCr::in_numbers;
    }
    return line;
}

// Takes the remark at pos_ into `line`, with its stray CRs, and the reader past the line's LF.
// A remark whose LF stands in the buffer is given where it stands. One longer than the buffer,
// or that begins with `dropped` CRs no longer in it, is read on to its LF, its start kept in
// remark_start_. False when the list could not be read to the LF.
bool ChannelListReader::take_remark(ListLine& line, std::size_t dropped)
{
    const char* from = buffer_.get() + pos_;
    const auto* lf = static_cast<const char*>(std::memchr(from, '\n', text_end_ - pos_));
    if (lf != nullptr && dropped == 0) {
        line.remark = without_trailing_crs(from, lf);
        line.stray_cr = stray_cr_in(line.remark);
        pos_ = static_cast<std::size_t>(lf - buffer_.get()) + 1;
        return true;
    }
    std::size_t kept = std::min(dropped, remark_start_.size());
    std::fill_n(remark_start_.begin(), kept, carriage_return);
    bool after_cr = dropped != 0; // a CR stands before the bytes at hand
    bool stray = false;
    for (;;) {
        const char* at = buffer_.get() + pos_;
        const std::size_t left = text_end_ - pos_;
        const auto* end = static_cast<const char*>(std::memchr(at, '\n', left));
        const auto size = end != nullptr ? static_cast<std::size_t>(end - at) : left;
        const std::size_t keep = std::min(size, remark_start_.size() - kept);
        std::memcpy(remark_start_.data() + kept, at, keep);
        kept += keep;
        // A CR is stray when a byte other than a CR follows it before the LF: when any CR stands
        // before this piece's last other byte.
        const std::string_view other = without_trailing_crs(at, at + size);
        if (!other.empty()) {
            stray =
                stray || after_cr || std::memchr(at, carriage_return, other.size() - 1) != nullptr;
            after_cr = other.size() != size;
        } else if (size != 0) {
            after_cr = true;
        }
        if (end != nullptr) {
            pos_ = static_cast<std::size_t>(end - buffer_.get()) + 1;
            line.remark = without_trailing_crs(remark_start_.data(), remark_start_.data() + kept);
            line.stray_cr = stray ? StrayCr::in_remark : StrayCr::none;
            return true;
        }
        pos_ = text_end_;
        if (!refill(true)) { // a byte 26 or the end of the file still ends this line
            return false;
        }
    }
}

// The line at `stop` ends the list; `dropped` CRs before it, no longer in the buffer, begin the
// rest of it.
std::optional<ListLine> ChannelListReader::end_at_line(ListEnd reason, std::size_t stop,
                                                       bool stray_cr, std::size_t dropped)
{
    ++line_;
    ending_ = {reason,
               line_,
               buffer_offset_ + stop - dropped,
               ctrl_z_ahead_on_this_line(stop) ? line_ : 0,
               stray_cr,
               0,
               0,
               0};
    rest_at_ = stop;
    rest_crs_ = dropped;
    ended_ = true;
    return std::nullopt;
}

// The text ran out: at the end of the file, at a byte 26, or where it could not be read on.
std::optional<ListLine> ChannelListReader::end_of_text()
{
    ending_ = {ListEnd::end_of_file, line_ + 1, buffer_offset_ + raw_end_, 0, false, 0, 0, 0};
    rest_at_ = pos_;
    switch (state_) {
    case SourceState::failed:
        ending_.reason = ListEnd::read_error;
        ending_.error = error_;
        rest_at_ = raw_end_; // the bytes of a line cut short by the failure are not the list's
        break;
    case SourceState::cut:
        ending_.reason = ListEnd::ctrl_z;
        ending_.offset = buffer_offset_ + ctrl_z_at_;
        // A 26 that ended a line without LF stood on the last line read.
        ending_.ctrl_z_line = lf_appended_ ? line_ : line_ + 1;
        rest_at_ = ctrl_z_at_;
        break;
    default:
        break;
    }
    ended_ = true;
    return std::nullopt;
}

// True when the byte 26 that cut the text stands on the line the reader stopped in at `stop`.
bool ChannelListReader::ctrl_z_ahead_on_this_line(std::size_t stop) const
{
    return state_ == SourceState::cut && ctrl_z_at_ >= stop &&
           std::memchr(buffer_.get() + stop, '\n', ctrl_z_at_ - stop) == nullptr;
}

ReadResult ChannelListReader::read_rest(std::span<char> into)
{
    if (!ended_ || source_ == nullptr || into.empty()) {
        return {};
    }
    if (rest_crs_ != 0) { // the CRs dropped from the buffer before the stop
        const std::size_t n = std::min(into.size(), rest_crs_);
        std::fill_n(into.begin(), n, carriage_return);
        rest_crs_ -= n;
        return {n, 0};
    }
    if (rest_at_ < raw_end_) {
        const std::size_t n = std::min(into.size(), raw_end_ - rest_at_);
        std::memcpy(into.data(), buffer_.get() + rest_at_, n);
        if (state_ == SourceState::cut && lf_appended_ && ctrl_z_at_ >= rest_at_ &&
            ctrl_z_at_ < rest_at_ + n) {
            into[ctrl_z_at_ - rest_at_] = ctrl_z_byte; // the LF given to the last line stood here
        }
        rest_at_ += n;
        return {n, 0};
    }
    if (state_ == SourceState::failed) { // behind a line that ended the list before it
        return {0, ending_.reason == ListEnd::read_error ? 0 : error_};
    }
    if (state_ != SourceState::reading && state_ != SourceState::cut) {
        return {};
    }
    const ReadResult got = source_->read(into); // what the buffer did not hold
    if (got.size == 0) {
        state_ = got.failed() ? SourceState::failed : SourceState::ended;
        error_ = got.error; // told again by every later call
    }
    return got;
}

// True when a whole line, up to and including its LF, stands in the buffer at pos_. False at
// the end of the text, or when the line is longer than the buffer.
bool ChannelListReader::whole_line_ready()
{
    while (pos_ >= whole_lines_end_) {
        if (!refill()) {
            return false;
        }
    }
    return true;
}

// Moves the unread bytes to the front of the buffer and reads more behind them. Cuts the text
// at a byte 26, keeping the bytes behind it for read_rest(). At the end of the text a last line
// without LF is given one, so that it reads like any other: the line still in the buffer, or the
// one the character cursor has `begun` to take, whose bytes the buffer may no longer hold. False
// when nothing could be added: the text has ended, or the buffer is full.
bool ChannelListReader::refill(bool begun)
{
    // Once the text has ended nothing more comes in, and the bytes stay where they are.
    if (pos_ != 0 && state_ == SourceState::reading) { // the text is all the buffer holds
        std::memmove(buffer_.get(), buffer_.get() + pos_, text_end_ - pos_);
        whole_lines_end_ = whole_lines_end_ > pos_ ? whole_lines_end_ - pos_ : 0;
        text_end_ -= pos_;
        raw_end_ = text_end_;
        buffer_offset_ += pos_;
        pos_ = 0;
    }
    while (state_ == SourceState::reading && text_end_ < buffer_size_) {
        char* const free = buffer_.get() + text_end_;
        const ReadResult got = source_->read({free, buffer_size_ - text_end_});
        if (got.size == 0) {
            state_ = got.failed() ? SourceState::failed : SourceState::ended;
            error_ = got.error;
            break;
        }
        raw_end_ = text_end_ + got.size;
        std::memset(buffer_.get() + raw_end_, 0, padding);
        std::size_t text = got.size;
        if (const void* z = std::memchr(free, ctrl_z_byte, got.size)) {
            text = static_cast<std::size_t>(static_cast<const char*>(z) - free);
            ctrl_z_at_ = text_end_ + text;
            state_ = SourceState::cut;
        }
        if (const std::size_t whole = past_last_lf(free, text); whole != 0) {
            whole_lines_end_ = text_end_ + whole;
        }
        text_end_ += text;
        if (text != 0) {
            return true;
        }
    }
    const bool line_open = begun || (whole_lines_end_ != text_end_ && pos_ != text_end_);
    if ((state_ == SourceState::ended || state_ == SourceState::cut) && line_open &&
        !lf_appended_) {
        buffer_[text_end_++] = '\n'; // at a cut, where the byte 26 stood
        whole_lines_end_ = text_end_;
        lf_appended_ = true;
        return true;
    }
    return false;
}

} // namespace zt
