#pragma once

#include <string>

class AccountStore;
class Clock;
class Router;
class TransferStore;
struct Quotas;
struct Reply;
struct Request;

// "/jizhang/transfer…": cash moved into and out of the caller's accounts, listed newest first a
// page at a time. Logged-in users only; every account id passes callerAccounts.
class JizhangTransferApi {
public:
    JizhangTransferApi(const AccountStore& accounts, TransferStore& transfers, const Clock& clock,
                       const Quotas& quotas)
        : accounts_(accounts), transfers_(transfers), clock_(clock), quotas_(quotas) {}

    void registerRoutes(Router& router, const std::string& prefix);

    Reply add(const Request& request);
    Reply query(const Request& request);
    Reply remove(const Request& request);

private:
    const AccountStore& accounts_;
    TransferStore& transfers_;
    const Clock& clock_;
    const Quotas& quotas_;
};
