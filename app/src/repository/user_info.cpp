/*
 * Turns a stored profile into a user, checking the two required members first and filling gaps in
 * the others.
 */
#include "repository/user_info.h"

#include <QJsonValue>
#include <cmath>

UserInfo UserInfo::fromJson(const QJsonObject &profile) {
    const QJsonValue id = profile.value(QLatin1String("id"));
    const QJsonValue telephone = profile.value(QLatin1String("telephone"));
    // JSON numbers are doubles: 42 and 42.0 pass, 42.5 does not.
    if (!id.isDouble() || std::trunc(id.toDouble()) != id.toDouble() || !telephone.isString())
        return {};

    UserInfo user;
    user.id = id.toInteger();
    user.telephone = telephone.toString();
    const QJsonValue nickname = profile.value(QLatin1String("nickname"));
    user.nickname = nickname.isString() ? nickname.toString() : user.telephone;
    user.avatar = profile.value(QLatin1String("avatar")).toString();
    const QJsonValue isStaff = profile.value(QLatin1String("is_staff"));
    // Left unset when absent, so unknown stays distinct from false.
    if (isStaff.isBool())
        user.isStaff = isStaff.toBool();
    return user;
}
