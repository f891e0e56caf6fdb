#include "api/media_api.h"

#include "http/router.h"
#include "store/media_files.h"

void MediaApi::registerRoutes(Router& router) {
    router.add("GET", "/media/:name", [this](const Request& r) { return file(r); }, RouteOptions{.signedRequest = false});
}

Reply MediaApi::file(const Request& request) const {
    Reply reply;
    reply.code = 200;
    const auto bytes = media_.read(request.params.at("name"));
    if (!bytes) {
        reply.code = reply.httpStatus = 404;
        reply.contentType = "text/plain; charset=utf-8";
        reply.rawBody = "not found\n";
        return reply;
    }
    reply.contentType = "image/png";
    reply.rawBody = *bytes;
    // The name is the content's hash, so the file never changes; nosniff keeps browsers from
    // reading it as anything but an image.
    reply.headers = {{"Cache-Control", "public, max-age=31536000, immutable"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Content-Security-Policy", "default-src 'none'"}};
    return reply;
}
