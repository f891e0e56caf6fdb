// lanxi-marketsim: a stand-in for the outside market-data service, for development and tests on
// loopback. Serves HTTP until SIGTERM or SIGINT.

#include "core/sim_clock.h"
#include "lanxi_version.h"
#include "market_server.h"

#include <CLI/CLI.hpp>

#include <iostream>

// Turns the options into typed values before anything is opened, so bad input ends through
// app.exit as an option error, while a failure of the server itself goes to stderr and returns 1.
int main(int argc, char** argv) {
    CLI::App app{"岚溪理财 market-data simulator"};
    app.name("lanxi-marketsim");
    app.set_version_flag("--version", "lanxi-marketsim " LANXI_VERSION);
    std::string listen = "127.0.0.1:9100";
    app.add_option("--listen", listen, "HOST:PORT to listen on; port 0 picks a free port")
        ->envname("LANXI_MARKETSIM_LISTEN")
        ->capture_default_str();
    std::string now;
    app.add_option("--now", now, "fix the simulated clock at this local time, \"yyyy-MM-dd HH:mm\"; "
                                 "the machine's clock when not given")
        ->envname("LANXI_MARKETSIM_NOW");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 also reports --help and --version by throwing; exit prints their text and returns
        // 0 for them.
        return app.exit(error);
    }
    ListenAddress address;
    try {
        address = ListenAddress::parse(listen);
    } catch (const std::invalid_argument& error) {
        return app.exit(CLI::ValidationError("--listen", error.what()));
    }
    SimClock clock = SimClock::system();
    try {
        // An empty value counts as not given and leaves the machine's clock in place.
        if (!now.empty()) {
            clock = SimClock::fixedAt(LocalTime::parse(now));
        }
    } catch (const std::invalid_argument& error) {
        return app.exit(CLI::ValidationError("--now", error.what()));
    }

    try {
        // The server keeps a reference to the service, so the service is declared first and
        // destroyed last.
        MarketService service(clock);
        MarketServer server(address, service);
        // Test fixtures and scripts wait for this exact line to learn the port.
        server.run([&address](std::uint16_t port) {
            // endl flushes, without which a piped reader could be left waiting for a buffered
            // line.
            std::cout << "listening on " << address.text(port) << std::endl;
        });
    } catch (const std::exception& error) {
        std::cerr << "lanxi-marketsim: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
