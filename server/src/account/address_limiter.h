#pragma once

#include "domain/clock.h"
#include "options/server_options.h"
#include "store/rate_limit_store.h"

#include <string>
#include <vector>

// Attempts per client address (an IPv6 client by its /64, see addressKey), whatever numbers they
// try, counted in the database so that every server instance behind one load balancer counts the
// same. Each admit…() counts one attempt, or throws Refusal 429 and writes a security line when
// the address is over a limit.
class AddressLimiter {
public:
    AddressLimiter(RateLimitStore& store, const AddressLimits& limits, const Clock& clock)
        : store_(store), limits_(limits), clock_(clock) {}

    void admitCodeSend(const std::string& address);
    void admitPasswordLogin(const std::string& address);
    void admitCodeLogin(const std::string& address);

private:
    void admit(const std::string& scope, const std::string& address, const std::vector<RateWindow>& windows,
               const char* message);

    RateLimitStore& store_;
    AddressLimits limits_;
    const Clock& clock_;
};
