#pragma once

#include <filesystem>

// $XDG_DATA_HOME/lanxi-server, else ~/.local/share/lanxi-server. Throws std::runtime_error when
// neither variable gives an absolute path.
std::filesystem::path defaultDataDir();

// Creates `dir` and any missing parents. The folder itself gets mode 0700 because it holds the
// database and secrets; a folder that already exists but is open to group or others is narrowed
// to its owner, with one line on stderr saying so. Throws std::runtime_error on failure.
void ensurePrivateDirectory(const std::filesystem::path& dir);
