#pragma once

#include <QString>

// Date formats shared by every screen that exchanges dates with the backend and the market
// data service. Both format and parse in local time.
namespace confi {
inline const QString inputFormat = QStringLiteral("yyyy-MM-dd");
inline const QString intInputFormat = QStringLiteral("yyyyMMdd");
}  // namespace confi
