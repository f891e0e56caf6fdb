/*
 * Answers HTTP requests on a single asio event loop: control requests manage the pending faults
 * and the request log, while other GET requests are recorded, matched against a fault, answered by
 * the service and then sent whole, cut short or late. Signals, delay timers and connections share
 * that loop, so the handlers touch the fault book and the log from one thread. Failures reported
 * to the open and close callbacks are stored and rethrown once the loop has ended.
 */
#include "market_server.h"

#include "core/spoiled_reply.h"

#include <nlohmann/json.hpp>
#include <restinio/all.hpp>

#include <cctype>
#include <chrono>
#include <csignal>
#include <memory>
#include <stdexcept>

namespace {

using Traits = restinio::default_single_thread_traits_t;
using restinio::request_handle_t;
using restinio::request_handling_status_t;

// A status without a case here goes out as 500, so a new one needs its own case.
restinio::http_status_line_t statusLine(int status) {
    switch (status) {
    case 200:
        return restinio::status_ok();
    case 400:
        return restinio::status_bad_request();
    case 403:
        return restinio::status_forbidden();
    case 404:
        return restinio::status_not_found();
    case 405:
        return restinio::status_method_not_allowed();
    default:
        return restinio::status_internal_server_error();
    }
}

request_handling_status_t send(const request_handle_t& request, SimReply reply) {
    return request->create_response(statusLine(reply.status))
        .append_header(restinio::http_field::content_type, std::move(reply.contentType))
        .set_body(std::move(reply.body))
        .done();
}

// Declares the whole body, sends half of it and closes the connection: a reply cut short.
request_handling_status_t sendCut(const request_handle_t& request, const SimReply& reply) {
    // The user-controlled output lets the length be declared by hand; the default kind derives it
    // from the body.
    auto response = request->create_response<restinio::user_controlled_output_t>(statusLine(reply.status));
    // A body of 101 bytes is announced as 101 but only 50 follow, and the close tells the peer
    // that no more will come. An empty body has nothing to cut.
    response.append_header(restinio::http_field::content_type, reply.contentType)
        .set_content_length(reply.body.size())
        .connection_close()
        .set_body(reply.body.substr(0, reply.body.size() / 2));
    return response.done();
}

SimReply jsonReply(int status, const std::string& body) {
    return {status, "application/json; charset=utf-8", body};
}

std::string describe(const std::exception_ptr& failure) {
    try {
        // Rethrowing gives access to the exception behind the pointer, so that the handlers can
        // choose by its type.
        std::rethrow_exception(failure);
    } catch (const std::system_error& error) {
        // "Address already in use" reads better mid-sentence in lower case.
        std::string text = error.code().message();
        if (!text.empty()) {
            // tolower is undefined for most negative values, which a plain char may hold, hence
            // the inner cast.
            text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        }
        return text;
    } catch (const std::exception& error) {
        return error.what();
    }
}

request_handling_status_t answerFaults(const request_handle_t& request, FaultBook& faults) {
    const auto method = request->header().method();
    if (method == restinio::http_method_delete()) {
        faults.clear();
        return send(request, jsonReply(200, R"({"ok":true})"));
    }
    if (method != restinio::http_method_post()) {
        return send(request, jsonReply(405, R"({"error":"use POST to add a fault or DELETE to clear them"})"));
    }
    try {
        faults.add(request->body());
    } catch (const std::invalid_argument& error) {
        // Building the body as JSON escapes any quotes in the message.
        return send(request, jsonReply(400, nlohmann::json{{"error", error.what()}}.dump()));
    }
    return send(request, jsonReply(200, R"({"ok":true})"));
}

request_handling_status_t answerRequestLog(const request_handle_t& request, RequestLog& log) {
    const auto method = request->header().method();
    if (method == restinio::http_method_delete()) {
        log.clear();
        return send(request, jsonReply(200, R"({"ok":true})"));
    }
    if (method != restinio::http_method_get()) {
        return send(request, jsonReply(405, R"({"error":"use GET to read the requests or DELETE to clear them"})"));
    }
    // An explicit array makes an empty log read as [] and not null.
    nlohmann::json entries = nlohmann::json::array();
    for (const RequestLog::Entry& entry : log.entries()) {
        entries.push_back({{"target", entry.target}, {"userAgent", entry.userAgent}});
    }
    // Targets are what peers sent and need not be valid UTF-8.
    return send(request, jsonReply(200, nlohmann::json{{"requests", std::move(entries)}}.dump(
                                            -1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

// The control paths are for tests on this machine, never for other peers.
request_handling_status_t answerControl(const request_handle_t& request, FaultBook& faults, RequestLog& log) {
    // Checked before the path, so other peers get 403 even for a control path that does not exist.
    if (!request->remote_endpoint().address().is_loopback()) {
        return send(request, jsonReply(403, R"({"error":"the control paths answer loopback peers only"})"));
    }
    if (request->header().path() == "/_sim/faults") {
        return answerFaults(request, faults);
    }
    if (request->header().path() == "/_sim/requests") {
        return answerRequestLog(request, log);
    }
    return send(request, jsonReply(404, R"({"error":"no such control path"})"));
}

request_handling_status_t delayed(const request_handle_t& request, SimReply reply, int delayMs,
                                  asio::io_context& context) {
    // The timer is shared with its own handler, since destroying it on return would cancel the
    // wait.
    auto timer = std::make_shared<asio::steady_timer>(context, std::chrono::milliseconds(delayMs));
    timer->async_wait([request, reply = std::move(reply), timer](const asio::error_code& error) mutable {
        if (!error) {
            send(request, std::move(reply));
        }
    });
    // Tells restinio that the response comes later; the loop stays free for other requests
    // meanwhile.
    return restinio::request_accepted();
}

} // namespace

MarketServer::MarketServer(ListenAddress address, MarketService& service)
    : address_(std::move(address)), service_(service) {}

void MarketServer::run(const std::function<void(std::uint16_t port)>& onListening) {
    asio::io_context context;
    // Filled once the socket is bound, so with port 0 it holds the port the system picked.
    std::uint16_t boundPort = 0;
    std::exception_ptr failure;

    const auto handle = [this, &context](const request_handle_t& request) -> request_handling_status_t {
        const std::string_view path = request->header().path();
        // Control requests branch off first, so they are neither logged nor spoiled.
        if (path.starts_with("/_sim/")) {
            return answerControl(request, faults_, requests_);
        }
        if (request->header().method() != restinio::http_method_get()) {
            return send(request, jsonReply(405, R"({"error":"the market-data paths answer GET only"})"));
        }
        requests_.record({std::string(request->header().request_target()),
                          request->header().get_field_or(restinio::http_field::user_agent, "")});
        // Taken after the method check, so a refused POST uses up no fault.
        const auto fault = faults_.take(request->header().request_target());
        SimReply reply = service_.answer(request->header().request_target());
        if (!fault) {
            return send(request, std::move(reply));
        }
        reply = spoiled(std::move(reply), fault->kind);
        // Slow and Cut also change how the reply is sent; the other kinds go out like a normal
        // reply.
        if (fault->kind == FaultKind::Slow) {
            return delayed(request, std::move(reply), fault->delayMs, context);
        }
        return fault->kind == FaultKind::Cut ? sendCut(request, reply) : send(request, std::move(reply));
    };

    restinio::http_server_t<Traits> server{
        restinio::external_io_context(context),
        restinio::server_settings_t<Traits>{}
            .address(asio::ip::make_address(address_.host))
            .port(address_.port)
            .acceptor_post_bind_hook(
                [&boundPort](asio::ip::tcp::acceptor& acceptor) { boundPort = acceptor.local_endpoint().port(); })
            .request_handler(handle)};

    asio::signal_set stopSignals{context, SIGINT, SIGTERM};
    stopSignals.async_wait([&](const asio::error_code& error, int) {
        if (error) {
            return;
        }
        // A delay timer still pending would keep run() going after the close, so the context is
        // stopped outright and late replies are dropped.
        server.close_async([&context] { context.stop(); },
                           [&](std::exception_ptr closeFailure) {
                               failure = closeFailure;
                               context.stop();
                           });
    });

    server.open_async([&] { onListening(boundPort); },
                      [&](std::exception_ptr openFailure) {
                          failure = std::make_exception_ptr(std::runtime_error(
                              "cannot listen on " + address_.text(address_.port) + ": " + describe(openFailure)));
                          // The signal wait would otherwise keep the loop alive with no listener.
                          context.stop();
                      });
    // The handlers set up above run inside this call, on the caller's thread, until the context is
    // stopped.
    context.run();
    if (failure) {
        std::rethrow_exception(failure);
    }
}
