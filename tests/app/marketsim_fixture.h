#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "test_services.h"

// A real lanxi-marketsim on an ephemeral loopback port with its clock fixed at `now`, and the
// registered OutNetwordHttpService pointed at it for all four market hosts.
class MarketsimFixture {
public:
    explicit MarketsimFixture(const char *now = "2024-06-14 15:30");

    // Registers a fresh OutNetwordHttpService on this simulator (after Registry::clear()).
    void registerService() const;

    [[nodiscard]] QString origin() const;
    // Spoils the next `count` replies of `path`: kind "slow" (with `ms`), "cut", "nonjson",
    // "http500", "nodata" or "dash".
    void inject(const char *path, const char *kind, int ms = 0, int count = 1) const;
    void clearFaults() const;

private:
    TempDir dir_;
    std::unique_ptr<ChildProcess> process_;
};
