#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

// A calendar day of the proleptic Gregorian calendar, held as days since 1970-01-01.
class CivilDate {
public:
    constexpr CivilDate() = default;
    explicit constexpr CivilDate(int daysSinceEpoch) : days_(daysSinceEpoch) {}

    static CivilDate fromYmd(int year, int month, int day);
    // "yyyyMMdd" / "yyyy-MM-dd"; nothing when the text is not a real date in that form.
    static std::optional<CivilDate> parseCompact(std::string_view text);
    static std::optional<CivilDate> parseIso(std::string_view text);

    constexpr int days() const { return days_; }
    CivilDate plusDays(int count) const { return CivilDate(days_ + count); }
    // 0 for Monday … 6 for Sunday.
    int weekday() const;
    // "yyyy-MM-dd"
    std::string iso() const;
    // Writes the 10 characters "yyyy-MM-dd" at `out`; returns their end. For years 0 to 9999.
    char* writeIso(char* out) const;

    friend constexpr auto operator<=>(CivilDate, CivilDate) = default;

private:
    int days_ = 0;
};
