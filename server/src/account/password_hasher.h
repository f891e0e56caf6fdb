#pragma once

#include "account/background_threads.h"
#include "domain/slot_gate.h"

#include <string>
#include <string_view>

// Argon2id hashing and checking with at most one hash per core at once: each takes 64 MiB and a
// core for a while, so a flood of logins must not take the whole machine. The hashes run on
// threads of lower priority, so that other requests keep their share of the cores meanwhile. A
// caller that waits more than 2 s for a turn, or finds too many waiting already, is refused with
// code 503.
class PasswordHasher {
public:
    PasswordHasher();

    std::string hash(std::string_view password);
    bool matches(const std::string& hash, std::string_view password);

private:
    SlotGate gate_;
    BackgroundThreads threads_;
};
