#include "http/router.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

Request request(std::string method, std::string path, std::string body = {}) {
    return Request{std::move(method), std::move(path), {}, std::move(body)};
}

} // namespace

TEST(RouterTest, DispatchesToTheHandlerOfMethodAndPath) {
    Router router;
    router.add("POST", "/echo", [](const Request& in) { return Reply{200, "ok", nlohmann::json::parse(in.body)}; });

    const Reply reply = router.dispatch(request("POST", "/echo", R"({"limit":100})"));

    EXPECT_EQ(reply.code, 200);
    EXPECT_EQ(nlohmann::json::parse(reply.envelope()),
              (nlohmann::json{{"code", 200}, {"message", "ok"}, {"data", {{"limit", 100}}}}));
}

TEST(RouterTest, UnknownPathOrMethodAnswersCode404) {
    Router router;
    router.add("POST", "/echo", [](const Request&) { return Reply{200, "ok", nullptr}; });

    for (const auto& [method, path] : {std::pair{"GET", "/echo"}, std::pair{"POST", "/echo/"}, std::pair{"POST", "/"}}) {
        SCOPED_TRACE(std::string(method) + " " + path);
        const Reply reply = router.dispatch(request(method, path));
        EXPECT_EQ(reply.code, 404);
        EXPECT_EQ(reply.message, "接口不存在");
        EXPECT_TRUE(reply.data.is_null());
    }
}

TEST(RouterTest, HandlerFailureBecomesCode500) {
    Router router;
    router.add("POST", "/broken", [](const Request& in) { return Reply{200, "ok", nlohmann::json::parse(in.body)}; });

    const Reply reply = router.dispatch(request("POST", "/broken", "{not json"));

    EXPECT_EQ(reply.code, 500);
    EXPECT_FALSE(reply.message.empty());
}
