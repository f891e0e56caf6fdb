// lanxi-server: the 岚溪理财 backend. Reads its options, prepares the data folder and the
// database, and serves HTTP until SIGTERM or SIGINT, or runs one admin command.

#include "account/security_log.h"
#include "admin_command.h"
#include "backend.h"
#include "domain/clock.h"
#include "http/http_listener.h"
#include "options/data_dir.h"
#include "options/server_options.h"
#include "seed/demo_user.h"
#include "service_notify.h"
#include "store/database.h"
#include "store/migrations.h"

#include <sodium.h>
#include <sys/stat.h>

#include <iostream>

namespace {

int serve(const ServerOptions& options, Database& database) {
    Backend backend(options, database);
    HttpListener listener(options.listen, backend.router(),
                          ListenerLimits{options.maxConnections, options.ioTimeout, options.workers,
                                         options.trustedProxy, options.maxConnectionsPerAddress},
                          [](const std::string& address) {
                              logSecurityEvent("limit-address-connections", std::nullopt, address);
                          });
    // Test fixtures and scripts wait for this exact line to learn the port. Jobs start only on a
    // server that serves.
    listener.run(
        [&options, &backend](std::uint16_t port) {
            std::cout << "listening on " << options.listen.text(port) << std::endl;
            backend.startJobs();
            notifyServiceManager("READY=1");
        },
        [] { notifyServiceManager("STOPPING=1"); });
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const OptionsOutcome parsed = parseServerOptions(argc, argv);
    if (!parsed.options) {
        return parsed.exitStatus;
    }
    const ServerOptions& options = *parsed.options;
    // Everything the server writes (database, media, secrets, outbox) is for its own user only.
    ::umask(077);
    try {
        if (sodium_init() < 0) {
            throw std::runtime_error("libsodium could not be initialised");
        }
        ensurePrivateDirectory(options.dataDir);
        // A worker holds at most one session at a time, so one each is enough; and one more for the
        // health check, which runs outside the workers.
        Database database(options.database, options.workers + 1);
        migrate(database);
        if (options.admin) {
            return runAdminCommand(database, *options.admin);
        }
        if (options.importIndices) {
            return runIndexImport(database, *options.importIndices);
        }
        if (options.dev) {
            seedDevIndices(database);
            seedDemoUser(database, Clock(options.clockOffset).now());
        }
        return serve(options, database);
    } catch (const std::exception& error) {
        std::cerr << "lanxi-server: " << error.what() << std::endl;
        return 1;
    }
}
