#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// One line on stderr for each event an operator may need to look into: a refresh token used
// twice, a lock-out, a limit that trips, a changed password or number. The line reads
// "security: EVENT user=ID address=ADDRESS", with "-" for a user not known. It never carries a
// mobile number, token, code, password or hash.
void logSecurityEvent(std::string_view event, std::optional<std::int64_t> userId, std::string_view address);
