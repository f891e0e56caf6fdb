#pragma once

#include "account/sms_sender.h"

#include <filesystem>
#include <mutex>

// Development delivery: appends "TELEPHONE CODE" lines to a file only the server's user may read,
// so that codes never appear in logs.
class OutboxSmsSender : public SmsSender {
public:
    explicit OutboxSmsSender(std::filesystem::path path) : path_(std::move(path)) {}

    void send(const std::string& telephone, const std::string& code, const std::string& event) override;

private:
    std::filesystem::path path_;
    std::mutex mutex_;
};
