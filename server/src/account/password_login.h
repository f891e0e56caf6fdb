#pragma once

#include "domain/clock.h"
#include "store/password_failure_store.h"
#include "store/user_store.h"

// Login by number and password, with at most 10 failures per number in 15 minutes.
class PasswordLogin {
public:
    static constexpr std::int64_t failureWindow = 15 * 60;
    static constexpr std::int64_t maxFailures = 10;

    PasswordLogin(UserStore& users, PasswordFailureStore& failures, const Clock& clock)
        : users_(users), failures_(failures), clock_(clock) {}

    // The user, or a Refusal that reads the same for an unknown number and a wrong password.
    User authenticate(const std::string& telephone, const std::string& password);

private:
    UserStore& users_;
    PasswordFailureStore& failures_;
    const Clock& clock_;
};
