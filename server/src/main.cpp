// lanxi-server: the 岚溪理财 backend. Reads its options, prepares the data folder and serves
// HTTP until SIGTERM or SIGINT.

#include "http/http_listener.h"
#include "http/router.h"
#include "options/data_dir.h"
#include "options/server_options.h"

#include <iostream>

int main(int argc, char** argv) {
    const OptionsOutcome parsed = parseServerOptions(argc, argv);
    if (!parsed.options) {
        return parsed.exitStatus;
    }
    const ServerOptions& options = *parsed.options;
    try {
        ensurePrivateDirectory(options.dataDir);
        const Router router;
        HttpListener listener(options.listen, router);
        // Test fixtures and scripts wait for this exact line to learn the port.
        listener.run([&options](std::uint16_t port) {
            std::cout << "listening on " << options.listen.text(port) << std::endl;
        });
    } catch (const std::exception& error) {
        std::cerr << "lanxi-server: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
