#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SeedSetting {
    std::string key;
    std::string value;  // HTML
};

struct SeedNotice {
    std::string title;
    std::string detail;  // HTML
    std::int64_t createdAt;
};

// The texts a fresh database starts with: "about", "privacy" and "agreement".
const std::vector<SeedSetting>& seedSettings();

// The one notice a fresh database starts with, dated now.
SeedNotice welcomeNotice();
