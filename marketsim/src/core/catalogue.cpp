/*
 * Copies the built-in securities into one vector at construction and indexes them by id. Lookups
 * and searches return pointers into that vector, so a result is good only while its Catalogue
 * lives. A search folds the query and the entries alike before comparing them.
 */
#include "core/catalogue.h"

#include "core/catalogue_data.h"

#include <algorithm>
#include <cctype>

namespace {

std::string folded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != ' ') {
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return out;
}

} // namespace

// The index stores positions rather than addresses, so it still fits after the Catalogue is
// copied.
Catalogue::Catalogue() : entries_(builtInCatalogue()) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        byQuoteId_.emplace(entries_[i].quoteId, i);
    }
}

const CatalogueEntry* Catalogue::find(std::string_view quoteId) const {
    const auto found = byQuoteId_.find(std::string(quoteId));
    return found == byQuoteId_.end() ? nullptr : &entries_[found->second];
}

std::vector<const CatalogueEntry*> Catalogue::search(std::string_view input, std::size_t limit) const {
    const std::string needle = folded(input);
    std::vector<const CatalogueEntry*> byCode;
    std::vector<const CatalogueEntry*> byName;
    if (needle.empty()) {
        return byCode;
    }
    for (const CatalogueEntry& entry : entries_) {
        // Trying the name only when the code fails lists an entry that matches both ways once.
        if (folded(entry.code).starts_with(needle)) {
            byCode.push_back(&entry);
        } else if (folded(entry.name).find(needle) != std::string::npos) {
            byName.push_back(&entry);
        }
    }
    byCode.insert(byCode.end(), byName.begin(), byName.end());
    byCode.resize(std::min(byCode.size(), limit));
    return byCode;
}
