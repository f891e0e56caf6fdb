#pragma once

#include <optional>
#include <string>
#include <string_view>

// The content of the part named `name` of a multipart/form-data body, or nothing when the
// content type has no boundary, the body is malformed or there is no such part.
std::optional<std::string> multipartPart(std::string_view contentType, std::string_view body, std::string_view name);
