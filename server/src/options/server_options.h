#pragma once

#include "domain/quotas.h"
#include "options/listen_address.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// `lanxi-server admin grant-staff|revoke-staff TELEPHONE`: changes one user and exits.
struct AdminCommand {
    bool grantStaff = true;
    std::string telephone;
};

// Attempts one client address may make, counted across every number it tries.
struct AddressLimits {
    std::int64_t smsSendsPerMinute = 5;
    std::int64_t smsSendsPerHour = 20;
    std::int64_t passwordLoginsPerHour = 30;
    std::int64_t codeLoginsPerHour = 30;
};

// The market-data service: its four origins ("http[s]://HOST[:PORT]", no path) and the token
// its price requests carry. Under --dev the origins default to the simulator on loopback, outside
// it to the public service.
struct MarketHosts {
    std::string quote;       // --market-quote-origin, LANXI_MARKET_QUOTE_ORIGIN
    std::string history;     // --market-history-origin, LANXI_MARKET_HISTORY_ORIGIN
    std::string datacenter;  // --market-datacenter-origin, LANXI_MARKET_DATACENTER_ORIGIN
    std::string search;      // --market-search-origin, LANXI_MARKET_SEARCH_ORIGIN
    std::string token = "7e31c0b9d24a58f6e0c1b7a3d9f2e6c4";  // --market-token, LANXI_MARKET_TOKEN
};

// What lanxi-server runs with. Each option can also come from a LANXI_* environment variable;
// the command line wins.
struct ServerOptions {
    ListenAddress listen;           // --listen, LANXI_LISTEN
    std::filesystem::path dataDir;  // --data-dir, LANXI_DATA_DIR
    std::string database;           // --db, LANXI_DB: "sqlite:PATH" or "postgresql://…"
    bool dev = false;               // --dev, LANXI_DEV
    std::string signKey;            // --sign-key, LANXI_SIGN_KEY
    std::string apiPrefix = "/api"; // --api-prefix, LANXI_API_PREFIX
    std::string smsWebhook;         // --sms-webhook, LANXI_SMS_WEBHOOK; empty: the development outbox
    std::size_t maxConnections = 256;          // --max-connections, LANXI_MAX_CONNECTIONS
    std::size_t maxConnectionsPerAddress = 32; // --max-connections-per-address, LANXI_MAX_CONNECTIONS_PER_ADDRESS; 0: no cap
    std::chrono::seconds ioTimeout{30};        // --io-timeout, LANXI_IO_TIMEOUT
    std::chrono::seconds clockOffset{0};       // --dev-clock-offset (tests only, needs --dev)
    unsigned workers = 0;           // --workers, LANXI_WORKERS: request handler threads; 0 means 2 × cores
    std::string trustedProxy;       // --trusted-proxy, LANXI_TRUSTED_PROXY: peer whose X-Forwarded-For is believed
    AddressLimits addressLimits;    // --limit-*: per client address, shared by all instances through the database
    std::int64_t smsDailyCap = 10000;  // --sms-daily-cap, LANXI_SMS_DAILY_CAP: code sends a day, all numbers together
    Quotas quotas;                  // --quota-*, LANXI_QUOTA_*: what one user may keep, and list lengths
    MarketHosts market;
    std::optional<AdminCommand> admin;
    std::optional<std::filesystem::path> importIndices;  // `import indices FILE`: replace the index universe, exit
};

// Either options to run with, or the status to exit with when help was asked for or the options
// were rejected; the reason has then been printed already.
struct OptionsOutcome {
    std::optional<ServerOptions> options;
    int exitStatus = 0;
};

OptionsOutcome parseServerOptions(int argc, const char* const* argv);
