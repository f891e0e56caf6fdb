/*
 * Sends the state text as a single datagram to the Unix socket the environment names, opening and
 * closing a socket on each call; a failure is only logged, so the caller carries on either way.
 */
#include "service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

void notifyServiceManager(std::string_view state) {
    const char* socketName = std::getenv("NOTIFY_SOCKET");
    if (socketName == nullptr || socketName[0] == '\0') {
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t nameLength = std::strlen(socketName);
    // A path, or a name in the abstract namespace written with a leading '@'.
    if ((socketName[0] != '/' && socketName[0] != '@') || nameLength >= sizeof(address.sun_path)) {
        std::cerr << "lanxi-server: NOTIFY_SOCKET is not a socket address the server can use" << std::endl;
        return;
    }
    std::memcpy(address.sun_path, socketName, nameLength);
    if (socketName[0] == '@') {
        address.sun_path[0] = '\0';
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Counts just the bytes of the name, without a terminating zero: in the abstract namespace
    // each byte within the length is part of the name, so passing the whole struct's size would
    // address a different socket.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + nameLength);
    if (fd < 0 || ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                           length) < 0) {
        std::cerr << "lanxi-server: cannot tell the service manager " << state << ": " << std::strerror(errno)
                  << std::endl;
    }
    if (fd >= 0) {
        ::close(fd);
    }
}
