#include "pages/celue_list_state.h"

#include "pages/zhishu_records.h"
#include "registry.h"
#include "service/http_service.h"
#include "utils/guarded.h"

namespace {

// One request fetches the whole catalogue: there is no paging.
constexpr int listLimit = 100;

}  // namespace

QCoro::Task<> CeNueListState::_loadData() {
    // A paged reply: the whole envelope comes back, the rows are its `data`.
    const QJsonValue envelope = co_await guarded(this, [] {
        return Registry::find<HttpService>().post(QStringLiteral("/touzi/celue/query"),
                                                  QJsonObject{{QStringLiteral("limit"), listLimit}});
    });
    Q_EMIT refreshEnded();
    rows_ = zhishu::objectsOf(envelope[QStringLiteral("data")]);
    Q_EMIT changed();
}
