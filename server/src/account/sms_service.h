#pragma once

#include "domain/clock.h"
#include "store/rate_limit_store.h"
#include "store/sms_code_store.h"

#include <string>

class SmsSender;

// Login codes by SMS: 6 random digits, kept as keyed hashes, valid 5 minutes, single use, 5 tries,
// one send per number per minute and 10 per day, and at most `dailyCap` sends a day in all, so
// that a flood across many numbers cannot run up the gateway's bill.
class SmsService {
public:
    static constexpr std::int64_t lifetime = 5 * 60;
    static constexpr int maxTries = 5;
    static constexpr SendLimits limits{60, 24 * 3600, 10};
    // The event of the codes that prove a login's owner before a password or number change. They
    // go only to the number of the logged-in caller.
    static constexpr const char* ownerEvent = "verifyOwner";

    // `codeKey` (hmacKeyBytes bytes) keys the stored hashes of the codes; `dailySends` keeps the
    // count of sends a day, shared by every server instance.
    SmsService(SmsCodeStore& store, RateLimitStore& dailySends, SmsSender& sender, const Clock& clock,
               std::string codeKey, std::int64_t dailyCap)
        : store_(store), dailySends_(dailySends), sender_(sender), clock_(clock), codeKey_(std::move(codeKey)),
          dailyCap_(dailyCap) {}

    // Throws Refusal when the number or event is not valid, a limit is reached or delivery fails.
    // `clientAddress` is named in the security log when a limit trips.
    void send(const std::string& telephone, const std::string& event, const std::string& clientAddress);
    // Uses up the code when it is the right one; otherwise throws Refusal saying why.
    void verify(const std::string& telephone, const std::string& event, const std::string& code,
                const std::string& clientAddress);

    static bool isKnownEvent(const std::string& event);

private:
    std::string codeHash(const std::string& telephone, const std::string& event, const std::string& code) const;
    void countTowardsDailyCap(std::int64_t codeId);

    SmsCodeStore& store_;
    RateLimitStore& dailySends_;
    SmsSender& sender_;
    const Clock& clock_;
    std::string codeKey_;
    std::int64_t dailyCap_;
};
