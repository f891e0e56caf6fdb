/*
 * Builds the whole server in one constructor and then connects its parts. The initializer list
 * makes the request stores over the caller's database, the login services and API handlers on top
 * of them, and a router that resolves tokens through tokens_. It then repeats the pattern for the
 * jobs, with a second set of stores over jobDatabase_. The constructor body registers the routes
 * and hands the jobs to the scheduler. The scheduler is not started here; that waits for
 * startJobs().
 */
#include "backend.h"

#include "account/outbox_sms_sender.h"
#include "account/webhook_sms_sender.h"
#include "crypto/secret_file.h"
#include "crypto/secrets.h"
#include "options/server_options.h"
#include "strategy/registry.h"

namespace {

constexpr std::chrono::seconds webhookTimeout{10};
// The scheduler's thread and a run hold one each; runs beyond one at a time wait their turn.
constexpr std::size_t jobSessions = 2;

// A non-empty smsWebhook option selects the webhook; an empty one selects a text file in the data
// directory. The result is a pointer to the common base, so SmsService does not know which one it
// was given.
std::unique_ptr<SmsSender> makeSmsSender(const ServerOptions& options) {
    if (!options.smsWebhook.empty()) {
        return std::make_unique<WebhookSmsSender>(HttpUrl::parse(options.smsWebhook), webhookTimeout);
    }
    // Options only allow this under --dev.
    return std::make_unique<OutboxSmsSender>(options.dataDir / "sms-outbox.txt");
}

} // namespace

// Members are initialized in the order backend.h declares them, whatever the order written here,
// so an initializer may read only members declared above its own. For example, sms_ dereferences
// smsSender_, which must already be set. passwordHasher_ is default-constructed and so does not
// appear in the list. An exception on the way, such as a damaged code-key file, leaves no Backend
// behind and reaches the caller.
Backend::Backend(const ServerOptions& options, Database& database)
    : clock_(options.clockOffset),
      quotas_(options.quotas),
      users_(database),
      smsCodes_(database),
      passwordFailures_(database),
      rateLimits_(database),
      tokenStore_(database),
      content_(database),
      media_(options.dataDir / "media"),
      indices_(database),
      indexPrices_(database),
      strategyResults_(database),
      accounts_(database),
      assets_(database),
      transfers_(database),
      fxRates_(database),
      tags_(database),
      snapshots_(database),
      totals_(database),
      siteCounts_(database),
      databaseProbe_(database),
      smsSender_(makeSmsSender(options)),
      sms_(smsCodes_, rateLimits_, *smsSender_, clock_, loadOrCreateSecret(options.dataDir / "code-key", hmacKeyBytes),
           options.smsDailyCap),
      tokens_(tokenStore_, clock_),
      passwordLogin_(users_, passwordFailures_, passwordHasher_, clock_),
      addressLimiter_(rateLimits_, options.addressLimits, clock_),
      authApi_(users_, sms_, passwordLogin_, tokens_, addressLimiter_, clock_),
      healthApi_(databaseProbe_),
      systemApi_(content_, sms_, addressLimiter_, users_),
      userCenterApi_(users_, sms_, tokens_, media_, passwordHasher_),
      mediaApi_(media_),
      indexApi_(indices_, indexPrices_, clock_),
      strategyApi_(strategyResults_),
      jizhangAccountsApi_(accounts_, assets_, transfers_, fxRates_, totals_, clock_, quotas_),
      jizhangAssetsApi_(accounts_, assets_, tags_, clock_, quotas_),
      jizhangTransferApi_(accounts_, transfers_, clock_, quotas_),
      jizhangTagsApi_(tags_, clock_, quotas_),
      jizhangAssetTagsApi_(accounts_, assets_, tags_, quotas_),
      jizhangAssetGroupsApi_(accounts_, assets_, tags_, fxRates_),
      jizhangPerformanceApi_(accounts_, snapshots_, fxRates_, indices_, indexPrices_),
      manageApi_(scheduler_, siteCounts_),
      router_(SignatureCheck(options.signKey, clock_), [this](const std::string& token) -> std::optional<Caller> {
          // The lookup captures this, so it is tied to this one Backend object at its present
          // address. A token without an owner becomes an empty Caller; otherwise the owner's ids
          // and staff flag are passed on.
          const auto owner = tokens_.owner(token);
          return owner ? std::optional(Caller{owner->userId, owner->loginId, owner->isStaff}) : std::nullopt;
      }),
      jobDatabase_(options.database, jobSessions),
      jobStore_(jobDatabase_),
      jobIndexPrices_(jobDatabase_),
      market_(options.market),
      indexPriceJob_(jobIndexPrices_, market_, clock_, strategySecurityIds()),
      jobIndices_(jobDatabase_),
      jobStrategyResults_(jobDatabase_),
      strategyJob_(jobIndices_, jobIndexPrices_, jobStrategyResults_, clock_),
      jobFxRates_(jobDatabase_),
      fxRateJob_(jobFxRates_, market_, clock_),
      jobAccounts_(jobDatabase_),
      jobAssets_(jobDatabase_),
      jobTransfers_(jobDatabase_),
      jobSnapshots_(jobDatabase_),
      jobFigures_(jobAssets_, jobTransfers_, jobFxRates_),
      accountSnapshotJob_(jobAccounts_, jobFigures_, jobFxRates_, jobSnapshots_, clock_),
      jobSecurities_(jobDatabase_),
      chinaPriceJob_(jobSecurities_, market_),
      usaPriceJob_(jobSecurities_, market_),
      jobTotals_(jobDatabase_),
      accountTotalJob_(jobAccounts_, jobFigures_, jobTotals_, clock_),
      jobLimitRecords_(jobDatabase_),
      limitsPruneJob_(jobLimitRecords_, clock_),
      scheduler_(jobStore_, clock_) {
    // All handlers share one router, and each adds its own paths under the configured prefix. A
    // new handler needs a member, an initializer and a line here.
    authApi_.registerRoutes(router_, options.apiPrefix);
    healthApi_.registerRoutes(router_, options.apiPrefix);
    systemApi_.registerRoutes(router_, options.apiPrefix);
    userCenterApi_.registerRoutes(router_, options.apiPrefix);
    // Media is the one handler registered without the prefix, so changing apiPrefix does not move
    // its paths.
    mediaApi_.registerRoutes(router_);
    indexApi_.registerRoutes(router_, options.apiPrefix);
    strategyApi_.registerRoutes(router_, options.apiPrefix);
    jizhangAccountsApi_.registerRoutes(router_, options.apiPrefix);
    jizhangAssetsApi_.registerRoutes(router_, options.apiPrefix);
    jizhangTransferApi_.registerRoutes(router_, options.apiPrefix);
    jizhangTagsApi_.registerRoutes(router_, options.apiPrefix);
    jizhangAssetTagsApi_.registerRoutes(router_, options.apiPrefix);
    jizhangAssetGroupsApi_.registerRoutes(router_, options.apiPrefix);
    jizhangPerformanceApi_.registerRoutes(router_, options.apiPrefix);
    manageApi_.registerRoutes(router_, options.apiPrefix);
    // The index price job reaches the scheduler only through this after() call, so removing the
    // line would leave it without a schedule entry. The strategy job is also added on its own
    // below.
    scheduler_.add(strategyJob_.after(indexPriceJob_.job()));
    scheduler_.add(strategyJob_.job());
    scheduler_.add(fxRateJob_.job());
    scheduler_.add(accountSnapshotJob_.job());
    // The totals job is added three times: combined with the China price job, combined with the
    // USA price job, and alone. Neither price job is added by itself, so these two lines are what
    // brings them to the scheduler.
    scheduler_.add(accountTotalJob_.after(chinaPriceJob_.job()));
    scheduler_.add(accountTotalJob_.after(usaPriceJob_.job()));
    scheduler_.add(accountTotalJob_.job());
    scheduler_.add(limitsPruneJob_.job());
}
