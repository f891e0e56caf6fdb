#pragma once

#include "domain/clock.h"
#include "store/sms_code_store.h"

#include <string>

class SmsSender;

// Login codes by SMS: 6 random digits, kept as hashes, valid 5 minutes, single use, 5 tries,
// one send per number per minute and 10 per day.
class SmsService {
public:
    static constexpr std::int64_t lifetime = 5 * 60;
    static constexpr int maxTries = 5;
    static constexpr SendLimits limits{60, 24 * 3600, 10};

    SmsService(SmsCodeStore& store, SmsSender& sender, const Clock& clock)
        : store_(store), sender_(sender), clock_(clock) {}

    // Throws Refusal when the number or event is not valid, a limit is reached or delivery fails.
    void send(const std::string& telephone, const std::string& event);
    // Uses up the code when it is the right one; otherwise throws Refusal saying why.
    void verify(const std::string& telephone, const std::string& event, const std::string& code);

    static bool isKnownEvent(const std::string& event);

private:
    SmsCodeStore& store_;
    SmsSender& sender_;
    const Clock& clock_;
};
