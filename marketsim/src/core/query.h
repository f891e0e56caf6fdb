#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The query part of a request target: "key=value" pairs split at "&", values percent-decoded.
// The cache-busting value comes as "_=digits" or, in some requests, as "_digits" with no "=";
// both are read as the key "_".
class Query {
public:
    // Throws std::invalid_argument on a broken percent escape.
    static Query parse(std::string_view raw);

    // The first value of `key`; nothing when absent.
    std::optional<std::string_view> get(std::string_view key) const;
    // Throws std::invalid_argument "missing parameter KEY" when absent.
    std::string_view require(std::string_view key) const;
    // The comma-separated items of the required `key`, empty items dropped.
    std::vector<std::string> list(std::string_view key) const;
    // A whole number within [min, max]; `fallback` when absent. Throws std::invalid_argument
    // naming the key otherwise.
    std::int64_t integer(std::string_view key, std::int64_t fallback, std::int64_t min, std::int64_t max) const;

private:
    std::vector<std::pair<std::string, std::string>> params_;
};
