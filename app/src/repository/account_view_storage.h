#pragma once

#include <QString>

// What the user last chose on an account's pages, kept per account id text (merged accounts under
// their joined ids) in the key-value store, so that the account opens as it was left.
namespace account_view_storage {

// The currency the totals were last shown in; "" when none was chosen.
QString currency(const QString &accountId);
void setCurrency(const QString &accountId, const QString &code);
// The performance card's rate type; "" when none was chosen.
QString rateType(const QString &accountId);
void setRateType(const QString &accountId, const QString &rateType);

}  // namespace account_view_storage
