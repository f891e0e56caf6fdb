#include "options/server_options.h"

#include "options/data_dir.h"

#include <CLI/CLI.hpp>

namespace {

constexpr const char* developmentSignKey = LANXI_DEV_SIGN_KEY;

std::string checkListen(const std::string& text) {
    try {
        ListenAddress::parse(text);
        return {};
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
}

// Opening the database comes later; the form is checked now so a typo fails at start-up.
std::string checkDatabase(const std::string& text) {
    const bool sqlite = text.starts_with("sqlite:") && text.size() > std::string_view("sqlite:").size();
    const bool postgresql = text.starts_with("postgresql://");
    return sqlite || postgresql ? std::string() : "expected sqlite:PATH or postgresql://…, got \"" + text + "\"";
}

// The development key ships with every client build, so a server reachable by others must
// not accept requests signed with it.
std::string resolveSignKey(const ServerOptions& options, bool keyGiven) {
    if (options.dev) {
        return keyGiven ? options.signKey : developmentSignKey;
    }
    if (!keyGiven || options.signKey.empty()) {
        throw CLI::ValidationError("--sign-key",
                                   "refusing to start without --dev and without a signing key: the development "
                                   "key is public; give a private one with --sign-key or LANXI_SIGN_KEY");
    }
    if (options.signKey == developmentSignKey) {
        throw CLI::ValidationError("--sign-key",
                                   "refusing to start without --dev with the public development key");
    }
    return options.signKey;
}

std::filesystem::path resolveDataDir(const std::string& given) {
    try {
        return given.empty() ? defaultDataDir() : std::filesystem::path(given);
    } catch (const std::runtime_error& error) {
        throw CLI::ValidationError("--data-dir", error.what());
    }
}

} // namespace

OptionsOutcome parseServerOptions(int argc, const char* const* argv) {
    CLI::App app{"岚溪理财 backend service"};
    app.name("lanxi-server");

    std::string listen = "127.0.0.1:9000";
    std::string dataDir;
    ServerOptions options;

    app.add_option("--listen", listen, "HOST:PORT to listen on; port 0 picks a free port")
        ->envname("LANXI_LISTEN")
        ->capture_default_str()
        ->check(checkListen);
    app.add_option("--data-dir", dataDir, "data folder (default $XDG_DATA_HOME/lanxi-server)")
        ->envname("LANXI_DATA_DIR");
    app.add_option("--db", options.database, "sqlite:PATH or postgresql://… (default sqlite:DATA-DIR/lanxi.db)")
        ->envname("LANXI_DB")
        ->check(checkDatabase);
    app.add_flag("--dev", options.dev, "development mode: allows the public development signing key")
        ->envname("LANXI_DEV");
    const auto* signKey = app.add_option("--sign-key", options.signKey, "request signing key")
                              ->envname("LANXI_SIGN_KEY");

    try {
        app.parse(argc, argv);
        options.listen = ListenAddress::parse(listen);
        options.dataDir = resolveDataDir(dataDir);
        options.signKey = resolveSignKey(options, signKey->count() > 0);
    } catch (const CLI::ParseError& error) {
        return {std::nullopt, app.exit(error)};
    }
    if (options.database.empty()) {
        options.database = "sqlite:" + (options.dataDir / "lanxi.db").string();
    }
    return {std::move(options), 0};
}
