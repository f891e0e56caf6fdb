/*
 * Cuts the text at its commas and passes each part to parseId, collecting the numbers as it goes.
 * The first fault throws, so a caller gets the complete list or none of it.
 */
#include "domain/account_ids.h"

#include "domain/refusal.h"

#include <algorithm>
#include <charconv>

namespace {

std::int64_t parseId(std::string_view part) {
    // Checked before from_chars, which would accept a leading minus sign.
    if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        throw Refusal(400, "账户编号有误");
    }
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
    // Too many digits show up as an error from from_chars. Leading zeros pass: "007" is 7.
    if (error != std::errc() || end != part.data() + part.size() || id == 0) {
        throw Refusal(400, "账户编号有误");
    }
    return id;
}

} // namespace

std::vector<std::int64_t> parseAccountIds(std::string_view text) {
    std::vector<std::int64_t> ids;
    for (std::size_t start = 0;;) {
        const auto comma = text.find(',', start);
        // Without a further comma, npos as the length takes the rest. "3,7," leaves an empty last
        // part, which parseId refuses.
        const std::int64_t id = parseId(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        // Compares numbers, not texts, so "3,03" is a duplicate.
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
            throw Refusal(400, "账户编号重复");
        }
        ids.push_back(id);
        if (ids.size() > maxMergedAccounts) {
            throw Refusal(400, "合并的账户过多");
        }
        if (comma == std::string_view::npos) {
            return ids;
        }
        start = comma + 1;
    }
}
