#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The logged-in user, built from the stored profile object. Logged in means `id` > 0.
struct UserInfo {
    qint64 id = 0;
    QString telephone;
    QString nickname;
    QString avatar;
    std::optional<bool> isStaff;

    // A profile without an integer `id` or a text `telephone` gives the empty user.
    static UserInfo fromJson(const QJsonObject &profile);

    [[nodiscard]] bool isLogin() const { return id > 0; }
    bool operator==(const UserInfo &) const = default;
};
