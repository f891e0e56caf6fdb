/*
 * Searches the catalogue for the input and wraps the matches in the service's JSON table, as a
 * single page.
 */
#include "core/suggest_reply.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

json suggestion(const CatalogueEntry& entry) {
    // A quoteId of "1.600000" gives market "1", and the ID below joins code and market into
    // "6000001".
    const std::string market = entry.quoteId.substr(0, entry.quoteId.find('.'));
    return {{"Code", entry.code},
            {"Name", entry.name},
            {"ID", entry.code + market},
            {"MktNum", market},
            {"Classify", entry.classify},
            {"SecurityTypeName", entry.typeName},
            {"QuoteID", entry.quoteId},
            {"UnifiedCode", entry.code}};
}

} // namespace

std::string suggestReply(const Query& query, const Catalogue& catalogue) {
    const std::string_view input = query.require("input");
    // A count outside 1 to 500 throws before the search runs.
    const auto count = static_cast<std::size_t>(query.integer("count", 10, 1, 500));
    const auto found = catalogue.search(input, count);
    // Stays null, not an empty array, when nothing matches.
    json data = nullptr;
    if (!found.empty()) {
        data = json::array();
        for (const CatalogueEntry* entry : found) {
            data.push_back(suggestion(*entry));
        }
    }
    // TotalCount is the number of entries returned, already limited by `count`, while PageSize
    // repeats the requested limit.
    return json{{"QuotationCodeTable",
                 {{"Data", std::move(data)},
                  {"Status", 0},
                  {"Message", "成功"},
                  {"TotalPage", found.empty() ? 0 : 1},
                  {"TotalCount", found.size()},
                  {"PageIndex", 1},
                  {"PageSize", count}}}}
        .dump();
}
