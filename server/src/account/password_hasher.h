#pragma once

#include "domain/slot_gate.h"

#include <string>
#include <string_view>

// Argon2id hashing and checking with at most one hash per core at once: each takes 64 MiB and a
// core for a while, so a flood of logins must not take the whole machine. A caller that waits
// more than 2 s for a turn is refused with code 503.
class PasswordHasher {
public:
    PasswordHasher();

    std::string hash(std::string_view password);
    bool matches(const std::string& hash, std::string_view password);

private:
    SlotGate gate_;
};
