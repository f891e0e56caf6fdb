#pragma once

#include "test_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// A lanxi-server of its own for each test, on a fresh database: SQLite in the test's data folder,
// or a new PostgreSQL database in the cluster named by LANXI_TEST_PG (skipped when it is unset).
class ServerTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            const char* admin = std::getenv("LANXI_TEST_PG");
            if (admin == nullptr || *admin == '\0') {
                GTEST_SKIP() << "LANXI_TEST_PG is not set; scripts/test sets it";
            }
            pg_ = std::make_unique<PgDatabase>(admin);
        }
        server_ = std::make_unique<TestServer>(pg_ ? pg_->url() : std::string());
        api_ = std::make_unique<ApiClient>(server_->port());
    }

    // Starts the server again on the same data with these extra options; api() follows, with the
    // same token.
    void restartWith(std::vector<std::string> extraArgs) {
        server_->restart(std::move(extraArgs));
        api_ = std::make_unique<ApiClient>(server_->port());
        api_->setToken(token_);
    }

    // Starts the server again on the same data with its clock moved by `offset`; api() follows.
    void restartWithClockOffset(std::chrono::seconds offset) {
        restartWith({"--dev-clock-offset", std::to_string(offset.count())});
        api_->setClockSkew(offset);
    }

    // Logs in by SMS as `telephone`; api() carries the new access token.
    nlohmann::json login(const std::string& telephone) {
        auto tokens = api_->loginBySms(server_->dataDir(), telephone);
        token_ = tokens.at("access_token");
        return tokens;
    }

    void useToken(const std::string& token) {
        token_ = token;
        api_->setToken(token);
    }

    TestServer& server() { return *server_; }
    ApiClient& api() { return *api_; }

private:
    std::unique_ptr<PgDatabase> pg_;  // first: dropped after the server has stopped
    std::unique_ptr<TestServer> server_;
    std::unique_ptr<ApiClient> api_;
    std::string token_;
};

#define LANXI_ON_BOTH_DATABASES(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::Values("sqlite", "postgresql"),                  \
                             [](const ::testing::TestParamInfo<std::string>& info) { return info.param; })

// Envelope checks with the reply in the failure message.
#define EXPECT_CODE(reply, expected) EXPECT_EQ((reply).at("code"), (expected)) << (reply).dump()
#define ASSERT_CODE(reply, expected) ASSERT_EQ((reply).at("code"), (expected)) << (reply).dump()
