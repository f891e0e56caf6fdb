/*
 * Copies text byte by byte, putting a backslash escape in place of what would break or blur a log
 * line.
 */
#include "domain/log_text.h"

std::string escapedLogText(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Unsigned, because where char is signed a UTF-8 byte is negative and would count as below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                escaped += {'\\', 'x', hex[byte >> 4], hex[byte & 0xF]};
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}
