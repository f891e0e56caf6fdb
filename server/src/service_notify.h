#pragma once

#include <string_view>

// Tells the service manager that started the server about its state, by its notify protocol
// (a datagram to the socket named in NOTIFY_SOCKET): "READY=1" once it serves, "STOPPING=1" when
// it begins to stop. Does nothing when no manager asked for it.
void notifyServiceManager(std::string_view state);
