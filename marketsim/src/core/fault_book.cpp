/*
 * Holds faults to be injected into replies, queued by request path. add reads one from a JSON body
 * and queues it with a use count and, if given, the security it is aimed at. take looks up the
 * path of an incoming request, hands out the first queued fault that fits and uses up one of its
 * counts. A mutex guards the queues, and parsing is done before it is taken.
 */
#include "core/fault_book.h"

#include "core/query.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

FaultKind kindNamed(const std::string& name) {
    static const std::array<std::pair<const char*, FaultKind>, 7> names = {{{"slow", FaultKind::Slow},
                                                                            {"cut", FaultKind::Cut},
                                                                            {"nonjson", FaultKind::NonJson},
                                                                            {"http500", FaultKind::Http500},
                                                                            {"http400", FaultKind::Http400},
                                                                            {"nodata", FaultKind::NoData},
                                                                            {"dash", FaultKind::Dash}}};
    for (const auto& [text, kind] : names) {
        if (name == text) {
            return kind;
        }
    }
    throw std::invalid_argument("kind must be slow, cut, nonjson, http500, http400, nodata or dash, got \"" + name + "\"");
}

// An absent key yields the fallback without a range check, which lets a caller pass an
// out-of-range value to detect absence.
int wholeNumber(const json& request, const char* key, int fallback, int min, int max) {
    if (!request.contains(key)) {
        return fallback;
    }
    const json& value = request.at(key);
    // The type test must come first, since get would throw the JSON library's own error on a text.
    if (!value.is_number_integer() || value.get<long long>() < min || value.get<long long>() > max) {
        throw std::invalid_argument(std::string(key) + " must be a whole number from " + std::to_string(min) +
                                    " to " + std::to_string(max));
    }
    return value.get<int>();
}

// The security ids a request's query names, for faults aimed at one of them.
std::vector<std::string> namedSecurities(std::string_view rawQuery) {
    try {
        const Query query = Query::parse(rawQuery);
        std::vector<std::string> ids = query.get("secids") ? query.list("secids") : std::vector<std::string>{};
        if (const auto one = query.get("secid")) {
            ids.emplace_back(*one);
        }
        return ids;
    } catch (const std::invalid_argument&) {
        return {};  // the service refuses such a query itself
    }
}

} // namespace

void FaultBook::add(std::string_view body) {
    // With exceptions turned off, malformed JSON yields a discarded value, which is not an object
    // and so fails the next test.
    const json request = json::parse(body, nullptr, false);
    if (!request.is_object()) {
        throw std::invalid_argument("the body must be a JSON object");
    }
    // contains has to come first: indexing a const json object with a missing key is undefined.
    if (!request.contains("path") || !request["path"].is_string() ||
        !request["path"].get<std::string>().starts_with("/")) {
        throw std::invalid_argument("path must be a text starting with \"/\"");
    }
    if (!request.contains("kind") || !request["kind"].is_string()) {
        throw std::invalid_argument("kind must be a text");
    }
    Fault fault;
    fault.kind = kindNamed(request["kind"].get<std::string>());
    if (fault.kind == FaultKind::Slow) {
        // -1 lies outside 1 to 60000, so it can only mean that "ms" was missing.
        fault.delayMs = wholeNumber(request, "ms", -1, 1, 60000);
        if (fault.delayMs < 0) {
            throw std::invalid_argument("a slow fault needs ms");
        }
    }
    std::string secid;
    if (request.contains("secid")) {
        if (!request["secid"].is_string() || request["secid"].get<std::string>().empty()) {
            throw std::invalid_argument("secid must be a security id");
        }
        secid = request["secid"].get<std::string>();
    }
    // The last check that can refuse the body; a refused one leaves the queues as they were.
    const int count = wholeNumber(request, "count", 1, 1, 100000);
    const std::lock_guard lock(mutex_);
    pending_[request["path"].get<std::string>()].push_back({fault, std::move(secid), count});
}

std::optional<Fault> FaultBook::take(std::string_view target) {
    const auto mark = target.find('?');
    // Without a "?" the mark is npos and the whole target is the path.
    const std::string path(target.substr(0, mark));
    const std::vector<std::string> secids =
        mark == std::string_view::npos ? std::vector<std::string>{} : namedSecurities(target.substr(mark + 1));
    const std::lock_guard lock(mutex_);
    const auto found = pending_.find(path);
    if (found == pending_.end()) {
        return std::nullopt;
    }
    std::deque<Pending>& queue = found->second;
    // Searches past the front, so a fault aimed at one security does not hold up the rest: with
    // one for A queued before a general one, a request for B takes the general one and A's stays.
    const auto applies = std::find_if(queue.begin(), queue.end(), [&](const Pending& pending) {
        return pending.secid.empty() || std::find(secids.begin(), secids.end(), pending.secid) != secids.end();
    });
    if (applies == queue.end()) {
        return std::nullopt;
    }
    // Copied first, because erase invalidates the iterator.
    const Fault fault = applies->fault;
    // A count of 3 serves three matching requests, and the third removes the entry.
    if (--applies->remaining == 0) {
        queue.erase(applies);
    }
    // Dropping the emptied queue keeps used-up paths from piling up in the map.
    if (queue.empty()) {
        pending_.erase(found);
    }
    return fault;
}

void FaultBook::clear() {
    const std::lock_guard lock(mutex_);
    pending_.clear();
}
