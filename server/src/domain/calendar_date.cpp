/*
 * Converts between date texts, calendar days and seconds since 1970. Parsing checks the shape,
 * then the digits, then the calendar; formatting fills in a fixed template.
 */
#include "domain/calendar_date.h"

#include <ctime>

std::optional<std::chrono::sys_days> parseIsoDate(std::string_view text) {
    // The length check comes first, so that the fixed positions read here and in the loop exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    int number[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int part = 0; part < 3; ++part) {
        for (std::size_t i = starts[part]; i < starts[part] + lengths[part]; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            number[part] = number[part] * 10 + (text[i] - '0');
        }
    }
    const std::chrono::year_month_day day{std::chrono::year{number[0]}, std::chrono::month{unsigned(number[1])},
                                          std::chrono::day{unsigned(number[2])}};
    // Without this check the conversion to sys_days would roll over, turning February 30 into a
    // day in March.
    if (!day.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days{day};
}

std::string isoDate(std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    // Fills from the right and pads with zeros: 7 in two places becomes "07".
    const auto digits = [](char* at, unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10) {
            at[i] = static_cast<char>('0' + value % 10);
        }
    };
    // Written by hand: returns series format a date per week of every series.
    std::string text = "0000-00-00";
    // Four places hold years 0 to 9999.
    digits(text.data(), static_cast<unsigned>(int(date.year())), 4);
    digits(text.data() + 5, unsigned(date.month()), 2);
    digits(text.data() + 8, unsigned(date.day()), 2);
    return text;
}

std::chrono::sys_days localDate(std::int64_t secondsSince1970) {
    const std::time_t time = secondsSince1970;
    // The caller supplies the buffer for localtime_r, so threads do not share a result as they
    // would with localtime.
    std::tm local{};
    ::localtime_r(&time, &local);
    using namespace std::chrono;
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    return sys_days{year{local.tm_year + 1900} / month{unsigned(local.tm_mon + 1)} / day{unsigned(local.tm_mday)}};
}
