#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// The secret kept in `path`: read when the file exists, otherwise `size` random bytes written to
// a new file only the owner may read (mode 0600). Two servers that start on one folder at once
// end up with the same secret. Throws std::runtime_error when the file cannot be made or read, or
// holds a secret of another size.
std::string loadOrCreateSecret(const std::filesystem::path& path, std::size_t size);
