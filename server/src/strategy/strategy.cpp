/*
 * Works out momentum and calendar turns for the strategies' rules.
 */
#include "strategy/strategy.h"

double momentum(const LevelTable& weekly, std::size_t input, std::size_t row, std::size_t weeks) {
    const std::vector<double>& closes = weekly.levels[input];
    // `row` must be at least `weeks`: the subtraction is unsigned and would wrap to a huge index.
    return closes[row] / closes[row - weeks] - 1;
}

namespace {

// Months since year 0 of a "yyyy-MM-dd" date.
int monthNumber(const std::string& date) {
    return std::stoi(date.substr(0, 4)) * 12 + std::stoi(date.substr(5, 2)) - 1;
}

} // namespace

bool newMonth(const std::string& previous, const std::string& date) {
    return monthNumber(date) > monthNumber(previous);
}

bool newQuarter(const std::string& previous, const std::string& date) {
    // March 2024 is month 24290 and April 24291; divided by 3 they give 8096 and 8097, a new
    // quarter.
    return monthNumber(date) / 3 > monthNumber(previous) / 3;
}
