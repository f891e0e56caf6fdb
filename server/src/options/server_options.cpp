/*
 * Turns the command line and the LANXI_ environment variables into one ServerOptions, or into an
 * exit code when there is nothing to run. The checks that return a string judge one value each
 * while CLI11 parses; the resolving functions and the checks that throw run after parsing, because
 * they depend on --dev or on values read from files. An admin or import command skips the demands
 * made only of a serving process: signing key, SMS sender and clock offset. Failures found after
 * parsing are thrown as CLI::ValidationError, so they end in the same catch as CLI11's own.
 */
#include "options/server_options.h"

#include "options/data_dir.h"
#include "options/http_url.h"

#include "lanxi_version.h"

#include <CLI/CLI.hpp>

#include <arpa/inet.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Stands in for a missing key under --dev and is refused outside it, even when given by hand.
constexpr const char* developmentSignKey = LANXI_DEV_SIGN_KEY;

// A CLI11 validator: an empty string accepts the value, any other is the error shown. The parsed
// address is dropped here and parsed again once all options are read.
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
    // The size test refuses a bare "sqlite:", which names no file.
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
    // An option given with an empty value still counts as given, so emptiness is tested as well.
    if (!keyGiven || options.signKey.empty()) {
        throw CLI::ValidationError("--sign-key",
                                   "refusing to start without --dev and without a signing key: the development "
                                   "key is public; give a private one with --sign-key-file, --sign-key or "
                                   "their LANXI_ variables");
    }
    if (options.signKey == developmentSignKey) {
        throw CLI::ValidationError("--sign-key",
                                   "refusing to start without --dev with the public development key");
    }
    return options.signKey;
}

// Login codes must not cross a network in clear text; plain http is for a relay on this host.
std::string checkWebhook(const std::string& text) {
    try {
        const HttpUrl url = HttpUrl::parse(text);
        return url.https || url.isLoopback() ? std::string()
                                             : "plain http carries login codes in clear text; use https, or "
                                               "http only to a loopback relay";
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
}

std::string checkApiPrefix(const std::string& text) {
    // An empty prefix is allowed. "/" alone is refused, because it also ends with a slash;
    // "/api/v1" passes.
    const bool ok = text.empty() || (text.starts_with('/') && !text.ends_with('/') &&
                                     text.find_first_of("?# ") == std::string::npos);
    return ok ? std::string() : "expected \"\" or a path like /api without a trailing slash, got \"" + text + "\"";
}

void checkSmsSender(const ServerOptions& options) {
    // This takes the whole options rather than one value, because the answer depends on --dev and
    // the webhook may have come from a file. It must therefore run after both are settled.
    if (!options.dev && options.smsWebhook.empty()) {
        throw CLI::ValidationError("--sms-webhook",
                                   "refusing to start without --dev and without an SMS sender: login codes would "
                                   "go nowhere; give --sms-webhook-file, --sms-webhook or their LANXI_ "
                                   "variables");
    }
}

// Moving the clock is how tests reach expiry times; a real server never runs beside the truth.
void checkClockOffset(const ServerOptions& options) {
    if (!options.dev && options.clockOffset.count() != 0) {
        throw CLI::ValidationError("--dev-clock-offset", "only allowed with --dev");
    }
}

std::string checkMarketOrigin(const std::string& text) {
    try {
        return HttpUrl::parse(text).target == "/" ? std::string() : "expected an origin without a path";
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
}

// The token goes into request texts as it is.
std::string checkMarketToken(const std::string& text) {
    const bool ok = text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
    return ok ? std::string() : "expected 32 lower-case hexadecimal characters";
}

// An origin not given follows the mode: the simulator's default address under --dev, the public
// service outside it.
void resolveMarketHosts(MarketHosts& hosts, bool dev) {
    const std::string simulator = "http://127.0.0.1:9100";
    // The table holds pointers into `hosts`, so the loop fills the fields in place.
    const std::pair<std::string*, const char*> origins[] = {
        {&hosts.quote, "https://push2.eastmoney.com"},
        {&hosts.history, "https://push2his.eastmoney.com"},
        {&hosts.datacenter, "https://datacenter-web.eastmoney.com"},
        {&hosts.search, "https://searchapi.eastmoney.com"},
    };
    for (const auto& [origin, public_] : origins) {
        // Each origin is settled by itself: with only the quote host given under --dev, that one
        // stays and the other three point at the simulator.
        if (origin->empty()) {
            *origin = dev ? simulator : public_;
        }
    }
}

// The message names both families because this check is used joined with CLI11's IPv4 one, and is
// reached by text that is neither.
std::string checkIpv6(const std::string& text) {
    in6_addr address{};
    return ::inet_pton(AF_INET6, text.c_str(), &address) == 1 ? std::string() : "not an IPv4 or IPv6 address";
}

// A secret kept in a file of its own (a service's credential, say), so that it is never on a
// command line: the whole file, less the line ending at its end.
std::string readSecretFile(const std::string& option, const std::string& path) {
    // Binary mode keeps the bytes as they are; line endings are dealt with below.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    // An empty file copies nothing, which the stream reports as a failure of its own.
    if (!file || (file.peek() != std::ifstream::traits_type::eof() && !(content << file.rdbuf())) || file.bad()) {
        throw CLI::ValidationError(option, "cannot read " + path);
    }
    std::string text = content.str();
    // All trailing CR and LF characters go, so "key\r\n\n" gives "key". Spaces and tabs stay and
    // are part of the secret.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    // Tested after the stripping, so a file of nothing but line breaks counts as empty too. The
    // message names the path and not the content.
    if (text.empty()) {
        throw CLI::ValidationError(option, path + " is empty");
    }
    return text;
}

// defaultDataDir() throws a plain std::runtime_error, which the catch in parseServerOptions would
// not take; it is turned into a CLI error here. Only the path is worked out, no folder is created.
std::filesystem::path resolveDataDir(const std::string& given) {
    try {
        return given.empty() ? defaultDataDir() : std::filesystem::path(given);
    } catch (const std::runtime_error& error) {
        throw CLI::ValidationError("--data-dir", error.what());
    }
}

} // namespace

// CLI11 keeps references to the variables bound below and writes to them during app.parse(), so
// each of them has to outlive that call. Values that need another type or depend on other options
// are bound to locals first and moved into `options` afterwards.
OptionsOutcome parseServerOptions(int argc, const char* const* argv) {
    CLI::App app{"岚溪理财 backend service"};
    app.name("lanxi-server");
    app.set_version_flag("--version", "lanxi-server " LANXI_VERSION);

    std::string listen = "127.0.0.1:9000";
    // Left empty when not given, which resolveDataDir() takes as a request for the default.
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
    // The option's pointer is kept for two uses: to make --sign-key-file exclude it, and to ask
    // after parsing whether a key was given. A value from LANXI_SIGN_KEY counts as given as well,
    // so the variable together with the file option is an error.
    auto* signKey = app.add_option("--sign-key", options.signKey, "request signing key")->envname("LANXI_SIGN_KEY");
    std::string signKeyFile;
    app.add_option("--sign-key-file", signKeyFile, "file holding the request signing key")
        ->envname("LANXI_SIGN_KEY_FILE")
        ->excludes(signKey);
    app.add_option("--api-prefix", options.apiPrefix, "path prefix of every API route")
        ->envname("LANXI_API_PREFIX")
        ->capture_default_str()
        ->check(checkApiPrefix);
    auto* smsWebhook =
        app.add_option("--sms-webhook", options.smsWebhook, "URL that receives {telephone, code, event} as JSON POST")
            ->envname("LANXI_SMS_WEBHOOK")
            ->check(checkWebhook);
    std::string smsWebhookFile;
    app.add_option("--sms-webhook-file", smsWebhookFile, "file holding the --sms-webhook URL")
        ->envname("LANXI_SMS_WEBHOOK_FILE")
        ->excludes(smsWebhook);
    app.add_option("--max-connections", options.maxConnections, "connections served at once")
        ->envname("LANXI_MAX_CONNECTIONS")
        ->capture_default_str()
        ->check(CLI::Range(1, 100000));
    // Unlike the total above, this range starts at 0, because 0 switches the cap off.
    app.add_option("--max-connections-per-address", options.maxConnectionsPerAddress,
                   "connections open at once from one client address (an IPv6 one by its /64), the "
                   "--trusted-proxy's not counted; 0 for no cap")
        ->envname("LANXI_MAX_CONNECTIONS_PER_ADDRESS")
        ->capture_default_str()
        ->check(CLI::Range(0, 100000));
    // Bound as a plain number of seconds, starting from the default in `options`, and turned back
    // into a duration after parsing.
    long long ioTimeout = options.ioTimeout.count();
    app.add_option("--io-timeout", ioTimeout, "seconds allowed to read a request or write a reply")
        ->envname("LANXI_IO_TIMEOUT")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    // The range leaves out 0, so a 0 found after parsing means that no count was given.
    app.add_option("--workers", options.workers, "request handler threads (default 2 × cores)")
        ->envname("LANXI_WORKERS")
        ->check(CLI::Range(1, 1024));
    app.add_option("--trusted-proxy", options.trustedProxy,
                   "address of a reverse proxy whose X-Forwarded-For names the client")
        ->envname("LANXI_TRUSTED_PROXY")
        ->check(CLI::ValidIPV4 | CLI::Validator(checkIpv6, "IPV6"));
    // Shared by the rate limits and quotas. The range is 1 to 2^40, so none of them can be
    // switched off with 0. `value` is a reference into `options`, where CLI11 writes the number.
    const auto limit = [&app](const char* name, const char* variable, std::int64_t& value, const char* what) {
        app.add_option(name, value, what)
            ->envname(variable)
            ->capture_default_str()
            ->check(CLI::Range(std::int64_t{1}, std::int64_t{1} << 40));
    };
    limit("--limit-sms-minute", "LANXI_LIMIT_SMS_MINUTE", options.addressLimits.smsSendsPerMinute,
          "code sends per client address a minute");
    limit("--limit-sms-hour", "LANXI_LIMIT_SMS_HOUR", options.addressLimits.smsSendsPerHour,
          "code sends per client address an hour");
    limit("--limit-password-logins", "LANXI_LIMIT_PASSWORD_LOGINS", options.addressLimits.passwordLoginsPerHour,
          "password logins per client address an hour");
    limit("--limit-code-logins", "LANXI_LIMIT_CODE_LOGINS", options.addressLimits.codeLoginsPerHour,
          "code logins per client address an hour");
    limit("--sms-daily-cap", "LANXI_SMS_DAILY_CAP", options.smsDailyCap, "code sends a day, all numbers together");
    limit("--quota-accounts", "LANXI_QUOTA_ACCOUNTS", options.quotas.accountsPerUser, "accounts a user may keep");
    limit("--quota-assets", "LANXI_QUOTA_ASSETS", options.quotas.assetsPerAccount,
          "assets an account may hold; also the longest list of assets one request names");
    limit("--quota-transfers", "LANXI_QUOTA_TRANSFERS", options.quotas.transfersPerAccount,
          "transfers an account may hold");
    limit("--quota-tags", "LANXI_QUOTA_TAGS", options.quotas.tagsPerUser,
          "tags a user may add; also the longest list of tags one request names");
    limit("--quota-ids", "LANXI_QUOTA_IDS", options.quotas.idsPerRequest,
          "ids one account or transfer delete may name");
    // No default is captured for the help text, since it is known only once --dev has been read;
    // resolveMarketHosts() fills it in.
    const auto marketOrigin = [&app](const char* name, const char* variable, std::string& value, const char* what) {
        app.add_option(name, value, what)->envname(variable)->check(checkMarketOrigin);
    };
    marketOrigin("--market-quote-origin", "LANXI_MARKET_QUOTE_ORIGIN", options.market.quote, "market data: quote host");
    marketOrigin("--market-history-origin", "LANXI_MARKET_HISTORY_ORIGIN", options.market.history,
                 "market data: history host (daily klines)");
    marketOrigin("--market-datacenter-origin", "LANXI_MARKET_DATACENTER_ORIGIN", options.market.datacenter,
                 "market data: data-centre host");
    marketOrigin("--market-search-origin", "LANXI_MARKET_SEARCH_ORIGIN", options.market.search,
                 "market data: search host");
    app.add_option("--market-token", options.market.token, "market data token (ut)")
        ->envname("LANXI_MARKET_TOKEN")
        ->capture_default_str()
        ->check(checkMarketToken);
    // It has no environment variable, so it can only come from the command line. Negative values
    // are accepted and move the clock back.
    long long clockOffset = 0;
    app.add_option("--dev-clock-offset", clockOffset, "seconds added to the clock (tests only; needs --dev)");

    app.fallthrough();  // so "admin grant-staff N --db …" reads the same as "--db … admin grant-staff N"
    auto* admin = app.add_subcommand("admin", "change users from the command line, then exit");
    // Exactly one action must follow: "admin" alone is an error.
    admin->require_subcommand(1);
    AdminCommand command;
    // Both actions write to the same `command`. `grant` is captured by value because it ends with
    // its loop pass, `command` by reference because it is read after parsing.
    for (const bool grant : {true, false}) {
        auto* action = admin->add_subcommand(grant ? "grant-staff" : "revoke-staff",
                                             grant ? "make the user with this number staff" : "make them a plain user");
        action->add_option("TELEPHONE", command.telephone, "the user's mobile number")->required();
        // Runs only for the action that was named, which is how `command` learns which of the two
        // it was.
        action->final_callback([&command, grant] { command.grantStaff = grant; });
    }

    auto* import = app.add_subcommand("import", "load data from a file, then exit");
    import->require_subcommand(1);
    std::string indicesFile;
    import->add_subcommand("indices", "replace the index universe with the one in FILE (format: README)")
        ->add_option("FILE", indicesFile, "a JSON file of indices")
        ->required()
        ->check(CLI::ExistingFile);

    try {
        // --help and --version also leave this call by an exception derived from CLI::ParseError.
        app.parse(argc, argv);
        bool signKeyGiven = signKey->count() > 0;
        if (!signKeyFile.empty()) {
            options.signKey = readSecretFile("--sign-key-file", signKeyFile);
            // Marks the key as given, since count() above knows only of --sign-key and its
            // variable.
            signKeyGiven = true;
        }
        if (!smsWebhookFile.empty()) {
            // CLI11 ran checkWebhook on --sms-webhook only, so an address from a file has to be
            // checked here.
            options.smsWebhook = readSecretFile("--sms-webhook-file", smsWebhookFile);
            // The address may carry the sender's credentials: the message leaves it out.
            if (!checkWebhook(options.smsWebhook).empty()) {
                throw CLI::ValidationError("--sms-webhook-file",
                                           smsWebhookFile + " does not hold a usable address: https, or http "
                                                            "only to a loopback relay");
            }
        }
        // This would throw std::invalid_argument, which the catch below does not take; it relies
        // on checkListen having accepted the same text during parsing.
        options.listen = ListenAddress::parse(listen);
        options.dataDir = resolveDataDir(dataDir);
        options.ioTimeout = std::chrono::seconds(ioTimeout);
        options.clockOffset = std::chrono::seconds(clockOffset);
        // Has to follow the parse, when `dev` has its final value.
        resolveMarketHosts(options.market, options.dev);
        if (options.workers == 0) {
            // hardware_concurrency() may return 0 when the count is unknown; max() then makes it 2
            // workers. With 8 cores it is 16.
            options.workers = 2 * std::max(1u, std::thread::hardware_concurrency());
        }
        // At most one of `admin` and `importIndices` is set here; with neither set the caller is
        // to serve. The first two branches need no signing key, so "admin grant-staff N" works
        // without one.
        if (admin->parsed()) {
            options.admin = command;
        } else if (import->parsed()) {
            options.importIndices = indicesFile;
        } else {
            options.signKey = resolveSignKey(options, signKeyGiven);
            checkSmsSender(options);
            checkClockOffset(options);
        }
    } catch (const CLI::ParseError& error) {
        // app.exit() prints the message or the help text and returns the exit code, which is 0 for
        // --help and --version. The empty optional, not the code, tells the caller to stop.
        return {std::nullopt, app.exit(error)};
    }
    // Built from the resolved data folder, so it has to come after resolveDataDir(): "/srv/lanxi"
    // gives "sqlite:/srv/lanxi/lanxi.db".
    if (options.database.empty()) {
        options.database = "sqlite:" + (options.dataDir / "lanxi.db").string();
    }
    return {std::move(options), 0};
}
