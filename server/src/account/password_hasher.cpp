#include "account/password_hasher.h"

#include "crypto/secrets.h"

#include <algorithm>
#include <thread>

using namespace std::chrono_literals;

namespace {

const std::ptrdiff_t cores = std::max(1u, std::thread::hardware_concurrency());

} // namespace

// One hash per core. Half as many again may wait, so that of the request workers (twice the
// cores) some are always left for requests that hash nothing.
PasswordHasher::PasswordHasher()
    : gate_(cores, std::max<std::ptrdiff_t>(1, cores / 2), 2s), threads_(static_cast<unsigned>(cores)) {}

std::string PasswordHasher::hash(std::string_view password) {
    return gate_.run([&] { return threads_.run([password] { return hashPassword(password); }); });
}

bool PasswordHasher::matches(const std::string& hash, std::string_view password) {
    return gate_.run([&] { return threads_.run([&hash, password] { return passwordMatches(hash, password); }); });
}
