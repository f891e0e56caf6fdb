#pragma once

#include <stdexcept>
#include <string>

// A request turned down for a reason the user should read: the router answers it as the
// envelope with `code` and the message.
class Refusal : public std::runtime_error {
public:
    Refusal(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

    int code() const { return code_; }

private:
    int code_;
};
