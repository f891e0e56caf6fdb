#pragma once

#include <QString>
#include <QStringList>

// What balances an asset's value as it enters or leaves an account, in the order the forms offer
// the choices: the account's cash, a transfer, or nothing (总盈亏 then counts the value). The keys
// are the server's `funding` values.
namespace funding {
inline const QStringList keys{QStringLiteral("cash"), QStringLiteral("transfer"), QStringLiteral("none")};
// "资金来源": what pays for an asset or a raised quantity.
inline const QStringList sources{QStringLiteral("账户现金"), QStringLiteral("新转入"), QStringLiteral("不计入")};
// "资金去向": where the value of a deleted asset or a lowered quantity goes.
inline const QStringList targets{QStringLiteral("转入账户现金"), QStringLiteral("转出"), QStringLiteral("不计入")};
}  // namespace funding
