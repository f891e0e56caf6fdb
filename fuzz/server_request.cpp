// Raw bytes of a connection, read the way the listener reads them, answered by the real router
// and handlers over a SQLite database. A request without a "sign" header is signed by the harness
// and, without an "authorization" header, carries the demo user's token, so that inputs reach
// the handlers and not only the signature refusal.
#include "backend.h"
#include "fuzz_database.h"
#include "fuzz_targets.h"
#include "http/request_reader.h"
#include "options/server_options.h"

#include <array>
#include <memory>

namespace {

// At most this many pipelined requests are answered per input, as on one connection.
constexpr int maxRequestsPerInput = 4;
// Inputs add tags, accounts and assets without end, and every later list or tree grows with
// them until serving it costs more than anything else; a fresh copy of the seeded database every
// so many inputs keeps a request as cheap as a user's.
constexpr int inputsPerDatabase = 5000;

ServerOptions optionsFor(const FuzzDatabase& files) {
    const std::string dataDir = files.dataDir().string();
    const std::string db = files.url();
    // Nothing listens on the discard port: a market request, should one be made, fails at once.
    const std::array<const char*, 16> argv = {
        "lanxi-server", "--dev", "--data-dir", dataDir.c_str(), "--db", db.c_str(),
        "--market-quote-origin", "http://127.0.0.1:9", "--market-history-origin", "http://127.0.0.1:9",
        "--market-datacenter-origin", "http://127.0.0.1:9", "--market-search-origin", "http://127.0.0.1:9",
        "--sign-key", LANXI_FUZZ_SIGN_KEY};
    return parseServerOptions(static_cast<int>(argv.size()), argv.data()).options.value();
}

class FuzzServer {
public:
    FuzzServer()
        : options_(optionsFor(files_)), backend_(options_, files_.database()), tokenStore_(files_.database()),
          tokens_(tokenStore_, clock_), userId_(files_.demoUserId()) {}

    const Router& router() const { return backend_.router(); }

    Reply answer(Request request) {
        if (request.headers.contains("sign")) {
            return router().dispatch(std::move(request));
        }
        const std::string time = nowMillisText();
        request.headers["time"] = time;
        request.headers["sign"] = SignatureCheck::signatureFor(time, options_.signKey);
        if (request.headers.contains("authorization")) {
            return router().dispatch(std::move(request));
        }
        if (token_.empty()) {
            token_ = tokens_.startLogin(userId_, "fuzz").accessToken;
        }
        request.headers["authorization"] = "Bearer " + token_;
        Reply reply = router().dispatch(std::move(request));
        // An earlier input logged out or changed the password: the next one logs in afresh.
        if (reply.code == 401) {
            token_.clear();
        }
        return reply;
    }

private:

    FuzzDatabase files_;
    ServerOptions options_;
    Backend backend_;
    Clock clock_;
    TokenStore tokenStore_;
    TokenService tokens_;
    std::int64_t userId_;
    std::string token_;
};

} // namespace

int fuzzServerRequest(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<FuzzServer> server;
    static int inputs = 0;
    if (inputs++ % inputsPerDatabase == 0) {
        server.reset();
        server = std::make_unique<FuzzServer>();
    }
    RequestReader reader(server->router(), [] {});
    const char* next = reinterpret_cast<const char*>(data);
    std::size_t left = size;
    for (int i = 0; i < maxRequestsPerInput; ++i) {
        const std::size_t used = reader.read(next, left);
        next += used;
        left -= used;
        if (reader.failed()) {
            (void)reader.refusal().httpMessage(false);
            break;
        }
        if (!reader.complete()) {
            break;
        }
        Request request = reader.take();
        request.clientAddress = "127.0.0.1";
        const Reply reply = server->answer(std::move(request));
        (void)reply.httpMessage(reader.keepAlive());
        reader.next();
    }
    return 0;
}
