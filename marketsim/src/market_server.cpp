#include "market_server.h"

#include <restinio/all.hpp>

#include <cctype>
#include <csignal>
#include <stdexcept>

namespace {

using Traits = restinio::default_single_thread_traits_t;

restinio::request_handling_status_t answerNotFound(const restinio::request_handle_t& request) {
    return request->create_response(restinio::status_not_found())
        .append_header(restinio::http_field::content_type, "application/json; charset=utf-8")
        .set_body(R"({"error":"not found"})")
        .done();
}

std::string describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::system_error& error) {
        // "Address already in use" reads better mid-sentence in lower case.
        std::string text = error.code().message();
        if (!text.empty()) {
            text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        }
        return text;
    } catch (const std::exception& error) {
        return error.what();
    }
}

} // namespace

MarketServer::MarketServer(ListenAddress address) : address_(std::move(address)) {}

void MarketServer::run(const std::function<void(std::uint16_t port)>& onListening) {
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
            .request_handler(answerNotFound)};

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
                          failure = std::make_exception_ptr(std::runtime_error(
                              "cannot listen on " + address_.text(address_.port) + ": " + describe(openFailure)));
                          context.stop();
                      });
    context.run();
    if (failure) {
        std::rethrow_exception(failure);
    }
}
