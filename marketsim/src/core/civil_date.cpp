/*
 * Converts between calendar dates and a plain count of days, and between dates and text. Both
 * parsers check the layout and hand the pieces to fromParts, which converts to days and back to
 * expose impossible dates. Printing runs the conversion from days and writes fixed-width digits
 * into a buffer the caller provides.
 */
#include "core/civil_date.h"

#include <charconv>

namespace {

struct Ymd {
    int year;
    int month;
    int day;
};

// Howard Hinnant's days_from_civil / civil_from_days: exact for every Gregorian date.
int daysFromCivil(int year, int month, int day) {
    // Years are counted from March, so that a leap day falls at the very end of one. January 1970
    // thus belongs to year 1969: era 4, year 369 of it, day 306, which sums to 719468 and so to
    // day 0.
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

Ymd civilFromDays(int days) {
    days += 719468;
    const int era = (days >= 0 ? days : days - 146096) / 146097;
    const int dayOfEra = days - era * 146097;
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::optional<int> digits(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a minus sign and stops quietly at the first non-digit, so both are
    // refused here: "-123" and "12a4" give nothing.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || text.front() == '-') {
        return std::nullopt;
    }
    return value;
}

std::optional<CivilDate> fromParts(std::string_view year, std::string_view month, std::string_view day) {
    const auto y = digits(year);
    const auto m = digits(month);
    const auto d = digits(day);
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31) {
        return std::nullopt;
    }
    const CivilDate date = CivilDate::fromYmd(*y, *m, *d);
    // 31 April and 29 February of a common year roll into the next month: reject them.
    const Ymd back = civilFromDays(date.days());
    // Comparing the month is enough: with the day at most 31, a surplus spills only into the next
    // month, as 31 April becomes 1 May.
    if (back.month != *m) {
        return std::nullopt;
    }
    return date;
}

char* writeDigits(char* out, int value, int width) {
    // Fills from the right, padding with zeros; digits beyond the width are dropped.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

} // namespace

// Does not check its arguments; the parsers do that in fromParts.
CivilDate CivilDate::fromYmd(int year, int month, int day) {
    return CivilDate(daysFromCivil(year, month, day));
}

std::optional<CivilDate> CivilDate::parseCompact(std::string_view text) {
    if (text.size() != 8) {
        return std::nullopt;
    }
    return fromParts(text.substr(0, 4), text.substr(4, 2), text.substr(6, 2));
}

std::optional<CivilDate> CivilDate::parseIso(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    return fromParts(text.substr(0, 4), text.substr(5, 2), text.substr(8, 2));
}

int CivilDate::weekday() const {
    // 1970-01-01 was a Thursday (3 when Monday is 0).
    const int shifted = (days_ + 3) % 7;
    // % keeps the sign of its left side, so days before 1970 need the shift: day -4 gives -1, then
    // 6, a Sunday.
    return shifted < 0 ? shifted + 7 : shifted;
}

std::string CivilDate::iso() const {
    std::string text(10, ' ');
    writeIso(text.data());
    return text;
}

char* CivilDate::writeIso(char* out) const {
    const Ymd ymd = civilFromDays(days_);
    out = writeDigits(out, ymd.year, 4);
    *out++ = '-';
    out = writeDigits(out, ymd.month, 2);
    *out++ = '-';
    return writeDigits(out, ymd.day, 2);
}
