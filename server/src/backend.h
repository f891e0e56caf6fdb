/*
 * Keeps the long-lived parts of the server as members of one object, so that their declaration
 * order decides both how they are built and, reversed, how they are torn down. The request side
 * comes first: stores, login services, handlers, then the router that leads to them. The job side
 * follows with its own database and stores, and the scheduler closes the list. Outside code sees
 * only the router and startJobs(). Moving a member can therefore break start-up or shutdown even
 * though the code still compiles.
 */
#pragma once

#include "account/address_limiter.h"
#include "account/password_hasher.h"
#include "account/password_login.h"
#include "account/sms_sender.h"
#include "account/sms_service.h"
#include "account/token_service.h"
#include "api/auth_api.h"
#include "api/health_api.h"
#include "api/index_api.h"
#include "api/jizhang_accounts_api.h"
#include "api/jizhang_asset_groups_api.h"
#include "api/jizhang_asset_tags_api.h"
#include "api/jizhang_performance_api.h"
#include "api/jizhang_assets_api.h"
#include "api/jizhang_tags_api.h"
#include "api/jizhang_transfer_api.h"
#include "api/manage_api.h"
#include "api/media_api.h"
#include "api/strategy_api.h"
#include "api/system_api.h"
#include "api/user_center_api.h"
#include "domain/clock.h"
#include "domain/quotas.h"
#include "http/router.h"
#include "jobs/account_snapshot_job.h"
#include "jobs/account_total_job.h"
#include "jobs/asset_price_job.h"
#include "jobs/fx_rate_job.h"
#include "jobs/index_price_job.h"
#include "jobs/limits_prune_job.h"
#include "jobs/scheduler.h"
#include "jobs/strategy_job.h"
#include "market/market_client.h"
#include "store/account_figures.h"
#include "store/account_store.h"
#include "store/account_total_store.h"
#include "store/asset_store.h"
#include "store/content_store.h"
#include "store/database.h"
#include "store/database_probe.h"
#include "store/fx_rate_store.h"
#include "store/held_securities.h"
#include "store/index_price_store.h"
#include "store/index_store.h"
#include "store/job_store.h"
#include "store/limit_records.h"
#include "store/media_files.h"
#include "store/password_failure_store.h"
#include "store/rate_limit_store.h"
#include "store/site_counts.h"
#include "store/snapshot_store.h"
#include "store/sms_code_store.h"
#include "store/strategy_store.h"
#include "store/tag_store.h"
#include "store/token_store.h"
#include "store/transfer_store.h"
#include "store/user_store.h"

#include <memory>

struct ServerOptions;

// Everything that answers requests, wired once at start-up: stores over the database, the login
// services, and the API handlers registered on one router; and the scheduler with its jobs.
class Backend {
public:
    // The request side works on the caller's database; the job side opens another from
    // options.database.
    Backend(const ServerOptions& options, Database& database);

    // Refers to a member, so it is valid only while this Backend lives. The routes are already
    // registered when the constructor returns.
    const Router& router() const { return router_; }
    // Starts the scheduler; its jobs stop when the backend goes.
    void startJobs() { scheduler_.start(); }

private:
    // Declared first because the services, handlers and jobs below are constructed with it. One
    // offset from the options thus shifts time for all of them alike.
    Clock clock_;
    Quotas quotas_;
    UserStore users_;
    SmsCodeStore smsCodes_;
    PasswordFailureStore passwordFailures_;
    RateLimitStore rateLimits_;
    TokenStore tokenStore_;
    ContentStore content_;
    MediaFiles media_;
    IndexStore indices_;
    IndexPriceStore indexPrices_;
    StrategyStore strategyResults_;
    AccountStore accounts_;
    AssetStore assets_;
    TransferStore transfers_;
    FxRateStore fxRates_;
    TagStore tags_;
    SnapshotStore snapshots_;
    AccountTotalStore totals_;
    SiteCounts siteCounts_;
    DatabaseProbe databaseProbe_;
    // A pointer, because the concrete sender is chosen at start-up. It must stay above sms_, whose
    // initializer dereferences it.
    std::unique_ptr<SmsSender> smsSender_;
    SmsService sms_;
    TokenService tokens_;
    // Shared by passwordLogin_ and userCenterApi_, so it has to be declared before both.
    PasswordHasher passwordHasher_;
    PasswordLogin passwordLogin_;
    AddressLimiter addressLimiter_;
    AuthApi authApi_;
    HealthApi healthApi_;
    SystemApi systemApi_;
    UserCenterApi userCenterApi_;
    MediaApi mediaApi_;
    IndexApi indexApi_;
    StrategyApi strategyApi_;
    JizhangAccountsApi jizhangAccountsApi_;
    JizhangAssetsApi jizhangAssetsApi_;
    JizhangTransferApi jizhangTransferApi_;
    JizhangTagsApi jizhangTagsApi_;
    JizhangAssetTagsApi jizhangAssetTagsApi_;
    JizhangAssetGroupsApi jizhangAssetGroupsApi_;
    JizhangPerformanceApi jizhangPerformanceApi_;
    ManageApi manageApi_;  // holds the scheduler, built later, and calls it only once requests come
    // Declared after the handlers and tokens_, so it is destroyed before them, and its token
    // lookup cannot outlive the service it calls.
    Router router_;
    // Jobs have sessions of their own, so that a run never holds one a request waits for.
    Database jobDatabase_;
    // From here on the stores are second instances of types used above, bound to jobDatabase_. A
    // job given a request-side store by mistake would compile but run on the other database
    // object.
    JobStore jobStore_;
    // Used by both the index price job and the strategy job, hence its place ahead of them.
    IndexPriceStore jobIndexPrices_;
    // One client serves the index price, exchange rate, China price and USA price jobs.
    MarketClient market_;
    IndexPriceJob indexPriceJob_;
    IndexStore jobIndices_;
    StrategyStore jobStrategyResults_;
    StrategyJob strategyJob_;
    FxRateStore jobFxRates_;
    FxRateJob fxRateJob_;
    AccountStore jobAccounts_;
    AssetStore jobAssets_;
    TransferStore jobTransfers_;
    SnapshotStore jobSnapshots_;
    // Combines the job-side assets, transfers and rates; the snapshot and totals jobs both work
    // from it.
    AccountFigures jobFigures_;
    AccountSnapshotJob accountSnapshotJob_;
    HeldSecurities jobSecurities_;
    ChinaPriceJob chinaPriceJob_;
    UsaPriceJob usaPriceJob_;
    AccountTotalStore jobTotals_;
    AccountTotalJob accountTotalJob_;
    LimitRecords jobLimitRecords_;
    LimitsPruneJob limitsPruneJob_;
    Scheduler scheduler_;  // last: its runs stop before what they use goes
};
