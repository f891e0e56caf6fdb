#pragma once

#include "domain/clock.h"
#include "store/password_failure_store.h"
#include "store/user_store.h"

class PasswordHasher;

// Login by number and password, with at most 10 failures per number in 15 minutes.
class PasswordLogin {
public:
    static constexpr std::int64_t failureWindow = 15 * 60;
    static constexpr int maxFailures = 10;

    PasswordLogin(UserStore& users, PasswordFailureStore& failures, PasswordHasher& hasher, const Clock& clock);

    // The user, or a Refusal that reads the same, and costs as much, for an unknown number, a
    // number without a password and a wrong password. `clientAddress` is named in the security
    // log of a lock-out.
    User authenticate(const std::string& telephone, const std::string& password, const std::string& clientAddress);

private:
    UserStore& users_;
    PasswordFailureStore& failures_;
    PasswordHasher& hasher_;
    const Clock& clock_;
    // Checked against when there is no hash of the user's own, so that such numbers take as long
    // as a wrong password.
    const std::string decoyHash_;
};
