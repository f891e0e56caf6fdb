// The signature and token checks as the router runs them before any handler. The input is up to
// four lines: the "time" header, the "sign" header, the "authorization" header and a refresh
// token. A "sign" of "=" is replaced by the right signature of the given time, a "time" of "now"
// by the present time, and "@access" and "@refresh" anywhere by a live token of the demo user, so
// that inputs pass the checks as often as they fail them.
#include "account/token_service.h"
#include "domain/refusal.h"
#include "fuzz_database.h"
#include "fuzz_targets.h"
#include "http/router.h"

#include <array>
#include <string_view>

namespace {

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::array<std::string, 4> linesOf(std::string_view input) {
    std::array<std::string, 4> lines;
    for (std::string& line : lines) {
        const auto end = input.find('\n');
        line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    }
    return lines;
}

class SigningHarness {
public:
    SigningHarness()
        : tokenStore_(files_.database()), tokens_(tokenStore_, clock_), userId_(files_.demoUserId()),
          router_(SignatureCheck(LANXI_FUZZ_SIGN_KEY, clock_), [this](const std::string& token) -> std::optional<Caller> {
              const auto owner = tokens_.owner(token);
              return owner ? std::optional(Caller{owner->userId, owner->loginId, owner->isStaff}) : std::nullopt;
          }) {
        router_.add("GET", "/open", [](const Request&) { return Reply::ok(); });
        router_.add("GET", "/user", [](const Request& r) { return Reply::ok(r.caller->userId); }, {.needsLogin = true});
        router_.add("GET", "/staff", [](const Request&) { return Reply::ok(); }, {.needsStaff = true});
    }

    void run(std::string_view input) {
        if (!tokens_.owner(pair_.accessToken)) {
            pair_ = tokens_.startLogin(userId_, "fuzz");
        }
        auto [time, sign, authorization, refreshToken] = linesOf(input);
        if (time == "now") {
            time = nowMillisText();
        }
        if (sign == "=") {
            sign = SignatureCheck::signatureFor(time, LANXI_FUZZ_SIGN_KEY);
        }
        for (std::string* text : {&authorization, &refreshToken}) {
            replaceAll(*text, "@access", pair_.accessToken);
            replaceAll(*text, "@refresh", pair_.refreshToken);
        }
        for (const char* path : {"/open", "/user", "/staff"}) {
            Request request;
            request.method = "GET";
            request.path = path;
            request.headers = {{"time", time}, {"sign", sign}, {"authorization", authorization}};
            (void)router_.dispatch(std::move(request));
        }
        try {
            pair_ = tokens_.refresh(refreshToken, "127.0.0.1");
        } catch (const Refusal&) {
        }
    }

private:
    FuzzDatabase files_;
    Clock clock_;
    TokenStore tokenStore_;
    TokenService tokens_;
    std::int64_t userId_;
    Router router_;
    TokenPair pair_;
};

} // namespace

int fuzzRequestSigning(const std::uint8_t* data, std::size_t size) {
    static SigningHarness harness;
    harness.run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
