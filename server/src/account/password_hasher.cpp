#include "account/password_hasher.h"

#include "crypto/secrets.h"

#include <algorithm>
#include <thread>

using namespace std::chrono_literals;

PasswordHasher::PasswordHasher() : gate_(std::max(1u, std::thread::hardware_concurrency()), 2s) {}

std::string PasswordHasher::hash(std::string_view password) {
    return gate_.run([password] { return hashPassword(password); });
}

bool PasswordHasher::matches(const std::string& hash, std::string_view password) {
    return gate_.run([&hash, password] { return passwordMatches(hash, password); });
}
