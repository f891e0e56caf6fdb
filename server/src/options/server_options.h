#pragma once

#include "options/listen_address.h"

#include <filesystem>
#include <optional>
#include <string>

// What lanxi-server runs with. Each option can also come from a LANXI_* environment variable;
// the command line wins.
struct ServerOptions {
    ListenAddress listen;           // --listen, LANXI_LISTEN
    std::filesystem::path dataDir;  // --data-dir, LANXI_DATA_DIR
    std::string database;           // --db, LANXI_DB: "sqlite:PATH" or "postgresql://…"
    bool dev = false;               // --dev, LANXI_DEV
    std::string signKey;            // --sign-key, LANXI_SIGN_KEY
};

// Either options to run with, or the status to exit with when help was asked for or the options
// were rejected; the reason has then been printed already.
struct OptionsOutcome {
    std::optional<ServerOptions> options;
    int exitStatus = 0;
};

OptionsOutcome parseServerOptions(int argc, const char* const* argv);
