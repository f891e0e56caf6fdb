#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database;

struct Notice {
    std::int64_t id = 0;
    std::string title;
    std::string detail;
    std::int64_t createdAt = 0;
};

// The settings texts and the notices.
class ContentStore {
public:
    explicit ContentStore(Database& database) : database_(database) {}

    std::optional<std::string> setting(const std::string& key);
    // Active notices, newest first.
    std::vector<Notice> activeNotices();

private:
    Database& database_;
};
