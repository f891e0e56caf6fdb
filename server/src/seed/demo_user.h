#pragma once

#include <cstdint>

class Database;

// Under --dev: the number of the demo user, who logs in by SMS like anyone (the code is in the
// development outbox).
inline constexpr const char* demoTelephone = "13800000001";

// Under --dev: gives a new database its first user, the demo user, as staff (so that the admin
// console shows too), with a CNY and a USD account, a dozen assets (shares of three markets,
// listed and over-the-counter funds, a house and its loan) and a year of transfers both ways,
// dated back from `now`, so that every bookkeeping screen has something to show. A database that
// already has a first user is left alone.
void seedDemoUser(Database& database, std::int64_t now);
