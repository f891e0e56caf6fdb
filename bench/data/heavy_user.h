#pragma once

#include <cstdint>

class Database;

// How much one heavy user keeps: rows spread over `accounts` accounts.
struct HeavyShape {
    int accounts = 20;
    int assets = 2000;
    int transfers = 50000;
};

// Makes, through the stores, one user with `shape`'s accounts, assets and transfers, drawn from
// `seed`: the same seed gives the same rows whatever the number of accounts, which only decides
// where each row goes. The database's schema must be up to date. Returns the user's id.
std::int64_t makeHeavyUser(Database& database, std::uint64_t seed, const HeavyShape& shape);
