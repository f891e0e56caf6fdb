#pragma once

#include <cstdint>
#include <optional>
#include <string>

class Database;

struct SendLimits {
    std::int64_t minInterval;  // seconds between two sends to one number
    std::int64_t windowLength; // seconds the window of `maxInWindow` covers
    int maxInWindow;
};

struct NewSmsCode {
    std::string telephone;
    std::string event;
    std::string codeHash;
    std::int64_t sentAt;
    std::int64_t expiresAt;
};

struct StoredSmsCode {
    std::int64_t id = 0;
    std::string codeHash;
    std::int64_t expiresAt = 0;
    bool used = false;
};

// The sms_codes table: codes sent, as hashes, with their tries.
class SmsCodeStore {
public:
    enum class Issued { ok, tooSoon, windowFull };

    explicit SmsCodeStore(Database& database) : database_(database) {}

    // Checks the limits and records the code in one transaction, so two requests at once cannot
    // both pass. `id` receives the new row's id when the result is ok.
    Issued issue(const NewSmsCode& code, const SendLimits& limits, std::int64_t& id);

    // The newest code sent to the number for the event.
    std::optional<StoredSmsCode> latest(const std::string& telephone, const std::string& event);

    // Counts one try before it is judged, so parallel guesses cannot exceed `maxTries`, and
    // returns how many are counted with it. Nothing when the code is used up or out of tries.
    std::optional<int> claimTry(std::int64_t id, int maxTries);
    // Marks the code used after a right guess (and gives the claimed try back). False when
    // another request used it first.
    bool consume(std::int64_t id);
    // Makes a code unusable, as when it could not be delivered.
    void discard(std::int64_t id);

private:
    Database& database_;
};
