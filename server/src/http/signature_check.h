#pragma once

#include "domain/clock.h"

#include <optional>
#include <string>

struct Request;

// The signing headers every API request carries: "time", milliseconds since 1970, within 300 s of
// the server's clock, and "sign", the lower-case hex MD5 of the time text followed by the shared key.
// The key ships inside the client, so this keeps out casual scripts, not a determined caller;
// authorisation rests on the access token.
class SignatureCheck {
public:
    static constexpr std::int64_t allowedSkew = 300;

    SignatureCheck(std::string key, const Clock& clock) : key_(std::move(key)), clock_(clock) {}

    // Nothing when the request is signed right, else the reason for the user.
    std::optional<std::string> problem(const Request& request) const;

    // The "sign" a request sent at `time` carries under `key`.
    static std::string signatureFor(const std::string& time, const std::string& key);

private:
    std::string key_;
    const Clock& clock_;
};
