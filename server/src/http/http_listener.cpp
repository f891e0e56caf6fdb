#include "http/http_listener.h"

#include "http/access_log.h"
#include "http/router.h"

#include <restinio/all.hpp>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <iostream>
#include <thread>

namespace {

struct Traits : restinio::default_traits_t {
    static constexpr bool use_connection_count_limiter = true;
};

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

Request toRequest(const restinio::request_t& in) {
    Request out;
    out.method = in.header().method().c_str();
    out.path = std::string(in.header().path());
    in.header().for_each_field([&out](const restinio::http_header_field_t& field) {
        out.headers.insert_or_assign(lowerCase(field.name()), field.value());
    });
    out.body = in.body();
    // A query that cannot be decoded is left empty; the handler then names the missing field.
    if (const auto query = restinio::try_parse_query<restinio::parse_query_traits::javascript_compatible>(
            in.header().query())) {
        for (const auto& [name, value] : *query) {
            out.query.insert_or_assign(std::string(name), std::string(value));
        }
    }
    return out;
}

restinio::request_handling_status_t respond(const restinio::request_handle_t& request, const Reply& reply) {
    auto response = request->create_response(restinio::http_status_line_t{
        restinio::http_status_code_t{static_cast<std::uint16_t>(reply.httpStatus)}, ""});
    if (!reply.isRaw()) {
        return response.append_header(restinio::http_field::content_type, "application/json; charset=utf-8")
            .set_body(reply.envelope())
            .done();
    }
    response.append_header(restinio::http_field::content_type, reply.contentType);
    for (const auto& [name, value] : reply.headers) {
        response.append_header(name, value);
    }
    return response.set_body(reply.rawBody).done();
}

// "Address already in use" reads better mid-sentence as "address already in use".
std::string reason(const std::system_error& error) {
    std::string text = error.code().message();
    if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

std::string describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::system_error& error) {
        return reason(error);
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

HttpListener::HttpListener(ListenAddress address, const Router& router, ListenerLimits limits)
    : address_(std::move(address)), router_(router), limits_(limits) {}

void HttpListener::run(const std::function<void(std::uint16_t port)>& onListening) {
    asio::io_context context;
    std::uint16_t boundPort = 0;
    std::exception_ptr failure;

    restinio::http_server_t<Traits> server{
        restinio::external_io_context(context),
        restinio::server_settings_t<Traits>{}
            .address(asio::ip::make_address(address_.host))
            .port(address_.port)
            .max_parallel_connections(limits_.maxConnections)
            .read_next_http_message_timelimit(limits_.ioTimeout)
            .write_http_response_timelimit(limits_.ioTimeout)
            .handle_request_timeout(limits_.ioTimeout)
            .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}
                                          .max_body_size(limits_.maxBody)
                                          .max_url_size(8192)
                                          .max_field_count(100))
            .acceptor_post_bind_hook(
                [&boundPort](asio::ip::tcp::acceptor& acceptor) { boundPort = acceptor.local_endpoint().port(); })
            .request_handler([this](const restinio::request_handle_t& request) {
                const auto started = std::chrono::steady_clock::now();
                Request in = toRequest(*request);
                const std::string method = in.method;
                const std::string path = in.path;
                const Reply reply = router_.dispatch(std::move(in));
                const auto status = respond(request, reply);
                std::cerr << accessLogLine(method, path, reply.httpStatus, reply.code,
                                           std::chrono::steady_clock::now() - started) +
                                 "\n";
                return status;
            })};

    asio::signal_set stopSignals{context, SIGINT, SIGTERM};
    stopSignals.async_wait([&](const asio::error_code& error, int) {
        if (error) {
            return;
        }
        server.close_async([&context] { context.stop(); },
                           [&](std::exception_ptr closeFailure) {
                               failure = closeFailure;
                               context.stop();
                           });
    });

    server.open_async([&] { onListening(boundPort); },
                      [&](std::exception_ptr openFailure) {
                          failure = std::make_exception_ptr(ListenError(
                              "cannot listen on " + address_.text(address_.port) + ": " + describe(openFailure)));
                          context.stop();
                      });
    // Handlers block on the database and on password hashing, so several threads serve at once.
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < limits_.threads; ++i) {
        helpers.emplace_back([&context] { context.run(); });
    }
    context.run();
    for (auto& helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
