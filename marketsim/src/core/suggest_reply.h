#pragma once

#include "core/catalogue.h"
#include "core/query.h"

#include <string>

// "/api/suggest/get": catalogue entries matching `input` (code prefix or name substring), at most
// `count` (default 10), under QuotationCodeTable.Data; Data null when nothing matches.
std::string suggestReply(const Query& query, const Catalogue& catalogue);
