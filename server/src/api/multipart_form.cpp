/*
 * Picks one named part out of a multipart/form-data body and returns a copy of its content.
 * multipartPart gets the boundary from boundaryOf, then steps from delimiter to delimiter, asking
 * partName for the name in each part's headers until one matches. Whatever goes wrong ends in an
 * empty result, so a caller cannot tell a malformed body from a missing part.
 */
#include "api/multipart_form.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowerCase(std::string_view text) {
    std::string out(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 can be as plain char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::optional<std::string> boundaryOf(std::string_view contentType) {
    if (!lowerCase(contentType).starts_with("multipart/form-data")) {
        return std::nullopt;
    }
    const auto at = lowerCase(contentType).find("boundary=");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // The position was found in a lower-cased copy of equal length, but the value is cut from the
    // original, since boundaries are case-sensitive. 9 is the length of "boundary=".
    std::string_view boundary = contentType.substr(at + 9);
    boundary = boundary.substr(0, boundary.find(';'));
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"') {
        boundary = boundary.substr(1, boundary.size() - 2);
    }
    // The multipart standard limits a boundary to 70 characters. An empty one would make every
    // "--" in the body a delimiter.
    if (boundary.empty() || boundary.size() > 70) {
        return std::nullopt;
    }
    return std::string(boundary);
}

// The name="…" of a part's Content-Disposition header.
std::optional<std::string> partName(std::string_view headers) {
    for (std::size_t start = 0; start < headers.size();) {
        auto end = headers.find("\r\n", start);
        if (end == std::string_view::npos) {
            end = headers.size();
        }
        const std::string_view line = headers.substr(start, end - start);
        start = end + 2;
        if (!lowerCase(line).starts_with("content-disposition:")) {
            continue;
        }
        // The leading space or semicolon keeps filename="…" from matching as name="…". Both
        // patterns are 7 characters long, which is the 7 added below.
        const auto at = line.find(" name=\"");
        const auto alt = line.find(";name=\"");
        const auto found = at != std::string_view::npos ? at : alt;
        if (found == std::string_view::npos) {
            return std::nullopt;
        }
        const auto valueStart = found + 7;
        const auto valueEnd = line.find('"', valueStart);
        if (valueEnd == std::string_view::npos) {
            return std::nullopt;
        }
        return std::string(line.substr(valueStart, valueEnd - valueStart));
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> multipartPart(std::string_view contentType, std::string_view body, std::string_view name) {
    const auto boundary = boundaryOf(contentType);
    if (!boundary) {
        return std::nullopt;
    }
    const std::string delimiter = "--" + *boundary;
    // The line break before a delimiter belongs to the delimiter, so it is left out of the
    // content, and the boundary text in the middle of a line does not end a part.
    const std::string separator = "\r\n" + delimiter;
    auto at = body.find(delimiter);
    while (at != std::string_view::npos) {
        const auto partStart = at + delimiter.size();
        if (body.substr(partStart, 2) != "\r\n") {
            return std::nullopt;  // "--" after the delimiter closes the body
        }
        const auto headersEnd = body.find("\r\n\r\n", partStart);
        const auto next = body.find(separator, partStart);
        // The blank line must lie within this part. Without the last test, a part lacking one
        // would borrow that of the next part. Empty content passes, since headersEnd + 4 then
        // equals next.
        if (headersEnd == std::string_view::npos || next == std::string_view::npos || headersEnd + 4 > next) {
            return std::nullopt;
        }
        // With no headers the blank line starts right at partStart, and the length headersEnd -
        // partStart - 2 would wrap around to a huge number.
        const auto headers =
            headersEnd == partStart ? std::string_view() : body.substr(partStart + 2, headersEnd - partStart - 2);
        // A part without a name gives an empty optional, which equals no name, not even "".
        if (partName(headers) == name) {
            return std::string(body.substr(headersEnd + 4, next - headersEnd - 4));
        }
        // Skips the line break so that at points to the dashes again, as it did after the first
        // find.
        at = next + 2;
    }
    return std::nullopt;
}
