#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Ways to spoil a reply, for tests of how clients cope.
enum class FaultKind {
    Slow,     // answer after `delayMs`
    Cut,      // close the connection part-way through the body
    NonJson,  // an HTML error page with status 200
    Http500,  // status 500
    Http400,  // status 400: the request refused
    NoData,   // the reply without its payload (`data`, `result` or `QuotationCodeTable`)
    Dash,     // every number of the payload, and every value after the first in kline texts, as "-"
};

struct Fault {
    FaultKind kind = FaultKind::Slow;
    int delayMs = 0;
};

// Faults waiting for the next replies of each path, in the order they were added. Safe to use
// from several threads.
class FaultBook {
public:
    // Adds `count` replies of `path` spoilt by `kind`, from a JSON body
    // {"path": "/api/qt/stock/get", "count": 2, "kind": "slow", "ms": 1500} ("count" defaults to 1,
    // "ms" is needed by "slow" only). With "secid": "1.600519" only requests naming that security
    // in their `secid` or `secids` are spoilt, and the others pass it by. Throws
    // std::invalid_argument naming what is wrong.
    void add(std::string_view body);
    // The fault for the next reply of the request `target` (its path and query), used up by this
    // call; nothing when none waits.
    std::optional<Fault> take(std::string_view target);
    void clear();

private:
    struct Pending {
        Fault fault;
        std::string secid;  // "": any request of the path
        int remaining;
    };

    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Pending>> pending_;
};
