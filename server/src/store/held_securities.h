#pragma once

#include "store/asset_store.h"

#include <string>
#include <vector>

class Database;

// A security some user holds as a financial asset, as its asset rows describe it.
struct HeldSecurity {
    std::string secid;
    std::string market;       // "CN", "HK" or "US"
    std::string financeData;  // the security's suggestion record as JSON text
};

// The financial assets of every user, by security: what the price jobs fetch and update.
class HeldSecurities {
public:
    explicit HeldSecurities(Database& database) : database_(database) {}

    // Each security held, once, by its id. Where asset rows of one security differ in their record,
    // the first row's is given.
    std::vector<HeldSecurity> list() const;
    // Sets the price of every user's financial assets of each security, in one transaction.
    void setPrices(const std::vector<SecurityPrice>& prices);

private:
    Database& database_;
};
