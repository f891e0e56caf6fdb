#include "http/http_listener.h"

#include "http/router.h"

#include <restinio/all.hpp>

#include <algorithm>
#include <cctype>
#include <csignal>

namespace {

using Traits = restinio::default_single_thread_traits_t;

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
    return out;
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

HttpListener::HttpListener(ListenAddress address, const Router& router)
    : address_(std::move(address)), router_(router) {}

void HttpListener::run(const std::function<void(std::uint16_t port)>& onListening) {
    asio::io_context context;
    std::uint16_t boundPort = 0;
    std::exception_ptr failure;

    restinio::http_server_t<Traits> server{
        restinio::external_io_context(context),
        restinio::server_settings_t<Traits>{}
            .address(asio::ip::make_address(address_.host))
            .port(address_.port)
            .acceptor_post_bind_hook(
                [&boundPort](asio::ip::tcp::acceptor& acceptor) { boundPort = acceptor.local_endpoint().port(); })
            .request_handler([this](const restinio::request_handle_t& request) {
                const Reply reply = router_.dispatch(toRequest(*request));
                return request->create_response()
                    .append_header(restinio::http_field::content_type, "application/json; charset=utf-8")
                    .set_body(reply.envelope())
                    .done();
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
    context.run();
    if (failure) {
        std::rethrow_exception(failure);
    }
}
