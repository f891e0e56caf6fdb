#pragma once

#include <string>
#include <string_view>

// What the per-address limits count a client under. An IPv4 address is its own key. An IPv6
// client is keyed on its /64 prefix ("2001:db8:1:2::/64"), since one subscriber is commonly given
// a whole /64 and may take a new address from it for every attempt. An IPv4-mapped IPv6 address
// is the IPv4 address it maps. A zone ("%eth0") is left out; any other text is its own key.
std::string addressKey(std::string_view address);
