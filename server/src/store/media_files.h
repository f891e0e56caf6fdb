#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Uploaded images in <data-dir>/media, each under the SHA-256 of its content, so one image is
// stored once and a name never changes meaning. The folder and its files are the server's alone
// (0700 and 0600).
class MediaFiles {
public:
    explicit MediaFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // Stores the PNG bytes and returns the file name ("<hex>.png").
    std::string savePng(const std::string& bytes);
    // The bytes of a stored file; nothing for a name this class did not make or a missing file.
    std::optional<std::string> read(const std::string& name) const;
    // Deletes a stored file; names this class did not make and missing files are left alone.
    void remove(const std::string& name);

    static bool isValidName(const std::string& name);

private:
    std::filesystem::path dir_;
};
