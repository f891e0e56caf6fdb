#include "core/fault_book.h"

#include <nlohmann/json.hpp>

#include <array>
#include <stdexcept>
#include <utility>

namespace {

using nlohmann::json;

FaultKind kindNamed(const std::string& name) {
    static const std::array<std::pair<const char*, FaultKind>, 6> names = {{{"slow", FaultKind::Slow},
                                                                            {"cut", FaultKind::Cut},
                                                                            {"nonjson", FaultKind::NonJson},
                                                                            {"http500", FaultKind::Http500},
                                                                            {"nodata", FaultKind::NoData},
                                                                            {"dash", FaultKind::Dash}}};
    for (const auto& [text, kind] : names) {
        if (name == text) {
            return kind;
        }
    }
    throw std::invalid_argument("kind must be slow, cut, nonjson, http500, nodata or dash, got \"" + name + "\"");
}

int wholeNumber(const json& request, const char* key, int fallback, int min, int max) {
    if (!request.contains(key)) {
        return fallback;
    }
    const json& value = request.at(key);
    if (!value.is_number_integer() || value.get<long long>() < min || value.get<long long>() > max) {
        throw std::invalid_argument(std::string(key) + " must be a whole number from " + std::to_string(min) +
                                    " to " + std::to_string(max));
    }
    return value.get<int>();
}

} // namespace

void FaultBook::add(std::string_view body) {
    const json request = json::parse(body, nullptr, false);
    if (!request.is_object()) {
        throw std::invalid_argument("the body must be a JSON object");
    }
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
        fault.delayMs = wholeNumber(request, "ms", -1, 1, 60000);
        if (fault.delayMs < 0) {
            throw std::invalid_argument("a slow fault needs ms");
        }
    }
    const int count = wholeNumber(request, "count", 1, 1, 100000);
    const std::lock_guard lock(mutex_);
    pending_[request["path"].get<std::string>()].push_back({fault, count});
}

std::optional<Fault> FaultBook::take(std::string_view path) {
    const std::lock_guard lock(mutex_);
    const auto found = pending_.find(std::string(path));
    if (found == pending_.end()) {
        return std::nullopt;
    }
    std::deque<Pending>& queue = found->second;
    const Fault fault = queue.front().fault;
    if (--queue.front().remaining == 0) {
        queue.pop_front();
    }
    if (queue.empty()) {
        pending_.erase(found);
    }
    return fault;
}

void FaultBook::clear() {
    const std::lock_guard lock(mutex_);
    pending_.clear();
}
