#pragma once

#include <string>

// Delivers a login code to a mobile number. Throws std::runtime_error when it cannot.
class SmsSender {
public:
    virtual ~SmsSender() = default;
    virtual void send(const std::string& telephone, const std::string& code, const std::string& event) = 0;
};
