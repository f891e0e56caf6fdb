// Which bytes of a request become its headers: the header section's lines, and nothing after it.

#include "domain/clock.h"
#include "http/request_reader.h"
#include "http/router.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const Clock testClock;

// Builds a request whose only chunk is the two bytes "ab"; the zero-size chunk ends the body and
// the trailer follows it. Each trailer line must bring its own CRLF, because the one added last is
// the empty line that ends the whole message.
std::string chunkedPost(const std::string& trailer) {
    return "POST /x HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 203.0.113.7\r\nTransfer-Encoding: chunked\r\n\r\n"
           "2\r\nab\r\n0\r\n" +
           trailer + "\r\n";
}

} // namespace

TEST(RequestReaderTest, OnlyTheHeaderSectionMakesHeaders) {
    // No routes are added, so the reader has to take in /x in full although nothing handles it.
    const Router router(SignatureCheck("key", testClock), [](const std::string&) { return std::nullopt; });
    const struct {
        std::string what, bytes, header;
        std::optional<std::string> value;  // nothing: no such header
    } cases[] = {
        {"a trailer does not replace a header", chunkedPost("X-Forwarded-For: 192.0.2.66\r\nX-Checksum: 1\r\n"),
         "x-forwarded-for", "203.0.113.7"},
        {"nor does the last trailer", chunkedPost("X-Checksum: 1\r\nX-Forwarded-For: 192.0.2.66\r\n"),
         "x-forwarded-for", "203.0.113.7"},
        {"a trailer adds no header", chunkedPost("Authorization: Bearer t\r\nX-Other: 1\r\n"), "authorization",
         std::nullopt},
        {"a repeated header keeps its last value",
         "GET /x HTTP/1.1\r\nX-Forwarded-For: 192.0.2.1\r\nX-Forwarded-For: 203.0.113.7\r\n\r\n", "x-forwarded-for",
         "203.0.113.7"},
        {"a folded line is part of the value before it",
         "GET /x HTTP/1.1\r\nX-Note: one\r\n X-Forwarded-For: 192.0.2.66\r\n\r\n", "x-forwarded-for", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new reader for each case keeps the headers of one request out of the next.
        RequestReader reader(router, [] {});
        // The count must cover the whole input: for the chunked cases this shows that the trailer
        // was consumed too, not left over as the start of another request.
        EXPECT_EQ(reader.read(c.bytes.data(), c.bytes.size()), c.bytes.size());
        ASSERT_TRUE(reader.complete());
        const auto& headers = reader.request().headers;
        const auto found = headers.find(c.header);
        // A missing header turns into an empty optional, so one comparison covers both the
        // expected value and the expected absence.
        EXPECT_EQ(found == headers.end() ? std::nullopt : std::optional(found->second), c.value);
        if (c.bytes.starts_with("POST")) {
            EXPECT_EQ(reader.request().body, "ab");
        }
    }
}
