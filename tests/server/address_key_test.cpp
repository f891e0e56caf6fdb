/*
 * Runs addressKey over a table of address spellings: IPv6 text, whether padded, compressed, upper
 * case or with a zone suffix, is cut to its first four groups plus /64, while IPv4, IPv4-mapped
 * IPv6 and "-" give a plain key.
 */
#include "domain/address_key.h"

#include <gtest/gtest.h>

TEST(AddressKeyTest, KeysAnIpv6ClientOnItsSlash64AndAnIpv4OneOnItsAddress) {
    const struct {
        std::string address, key;
    } cases[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"127.0.0.1", "127.0.0.1"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
        {"2001:0db8:0001:0002:0000:0000:0000:0001", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:DB8:1:2::A", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"2001:db8::1", "2001:db8::/64"},
        {"::1", "::/64"},
        {"fe80::1%eth0", "fe80::/64"},
        {"::ffff:192.0.2.1", "192.0.2.1"},
        {"::ffff:c000:201", "192.0.2.1"},
        {"-", "-"},
    };
    for (const auto& c : cases) {
        // Streams the address because every row shares this assertion.
        EXPECT_EQ(addressKey(c.address), c.key) << c.address;
    }
}
