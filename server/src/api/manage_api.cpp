/*
 * Shows staff how the background jobs are doing and lets them start one by hand. The consoleJobs
 * table drives both: registerRoutes makes a start route for each entry that has a path, and
 * dashboard writes a status line for each entry. statusText builds that line from the last run,
 * with outcome wording the result and shortReason trimming a failure's text. Nothing is kept here
 * between requests, so each dashboard call reads the scheduler and the counts afresh.
 */
#include "api/manage_api.h"

#include "domain/refusal.h"
#include "domain/text_rules.h"
#include "http/router.h"
#include "jobs/scheduler.h"
#include "store/site_counts.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace {

// The console's jobs, in its order: the scheduler's name, the status member's name, the path
// that starts it (none for a job only shown).
struct ConsoleJob {
    // Has to equal the name the scheduler lists the job under; otherwise the console shows it as
    // not enabled.
    const char* name;
    // Serves as the key in the status object, so it must differ from the other titles and from the
    // three count keys, or one entry would overwrite another.
    const char* title;
    const char* path;
};

constexpr std::array<ConsoleJob, 6> consoleJobs{{
    {"fx-rates", "汇率", "/manage/currency/update"},
    {"china-prices", "中国场内资产价格", "/manage/assets/update_china_price"},
    {"usa-prices", "美股及场外资产价格", "/manage/assets/update_usa_price"},
    {"account-totals", "账户总价", "/manage/account/update_total"},
    {"account-snapshots", "账户收益数据", "/manage/account/add_shouyi_data"},
    {"limits-prune", "限流记录清理", nullptr},
}};

// A failure's reason is the job's own text, which can run long; the console shows its start.
constexpr std::size_t reasonLength = 40;

std::string localMinute(std::int64_t secondsSince1970) {
    const std::time_t time = secondsSince1970;
    // localtime_r fills this local struct, so requests handled at the same time share no buffer.
    // The result is in the server's own time zone.
    std::tm local{};
    ::localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Shows at most two units and drops the rest: 59 gives "59 秒", 125 gives "2 分 5 秒", and 7325 gives
// "2 小时 2 分" without its 5 seconds. Zero and negative spans, as after a clock set back, read as
// under a second.
std::string duration(std::int64_t seconds) {
    if (seconds < 1) {
        return "不足 1 秒";
    }
    if (seconds < 60) {
        return std::to_string(seconds) + " 秒";
    }
    if (seconds < 3600) {
        return std::to_string(seconds / 60) + " 分 " + std::to_string(seconds % 60) + " 秒";
    }
    return std::to_string(seconds / 3600) + " 小时 " + std::to_string(seconds % 3600 / 60) + " 分";
}

std::string shortReason(const std::string& error) {
    const std::string firstLine = error.substr(0, error.find('\n'));
    const std::string shortened = firstCharacters(firstLine, reasonLength);
    // Compared with the whole error and not with its first line, so the ellipsis also marks
    // dropped lines: "timeout\nretry" becomes "timeout…".
    return shortened.size() < error.size() ? shortened + "…" : shortened;
}

std::string outcome(const JobRunRecord& run) {
    if (run.result == "ok") {
        const std::string skipped =
            run.skipped > 0 ? "，跳过 " + std::to_string(run.skipped) + " 项：" + run.skippedNote : "";
        return "成功 " + std::to_string(run.items) + " 项" + skipped;
    }
    if (run.result == "running") {
        return "运行中";
    }
    if (run.result == "abandoned") {
        return "中断";
    }
    // Any result other than the three above is worded as a failure. The count appears only when it
    // is above zero, the reason only when there is one.
    const std::string failed = run.failures > 0 ? "失败 " + std::to_string(run.failures) + " 项" : "失败";
    return run.error.empty() ? failed : failed + "：" + shortReason(run.error);
}

// "last run · result · duration", the duration once the run has ended.
std::string statusText(const JobStatus& job) {
    // A job can be queued before its first run, so both texts are needed here.
    if (!job.lastRun) {
        return job.queued ? "从未运行 · 已排队" : "从未运行";
    }
    const JobRunRecord& run = *job.lastRun;
    std::string text = localMinute(run.startedAt) + " · " + outcome(run);
    // A run still going has no end time; subtracting its start would give a meaningless negative
    // span.
    if (run.endedAt > 0) {
        text += " · " + duration(run.endedAt - run.startedAt);
    }
    return job.queued ? text + " · 已排队" : text;
}

} // namespace

void ManageApi::registerRoutes(Router& router, const std::string& prefix) {
    const RouteOptions staff{.needsStaff = true};
    router.add("POST", prefix + "/manage/dashbord", [this](const Request& r) { return dashboard(r); }, staff);
    for (const ConsoleJob& job : consoleJobs) {
        if (job.path == nullptr) {
            continue;
        }
        // The handler holds its own copy of the name, which startJob then takes by reference on
        // each request.
        router.add("POST", prefix + job.path, [this, name = std::string(job.name)](const Request&) {
            return startJob(name);
        }, staff);
    }
}

Reply ManageApi::dashboard(const Request&) {
    const std::vector<JobStatus> jobs = scheduler_.list();
    nlohmann::json status = nlohmann::json::object();
    for (const ConsoleJob& console : consoleJobs) {
        const auto job = std::find_if(jobs.begin(), jobs.end(), [&](const JobStatus& s) { return s.name == console.name; });
        // A job the scheduler does not list keeps its row, so the console shows the same set of
        // entries either way.
        status[console.title] = job == jobs.end() ? "未启用" : statusText(*job);
    }
    const SiteCountFigures counts = counts_.read();
    status["用户数"] = std::to_string(counts.users);
    status["账户数"] = std::to_string(counts.accounts);
    status["资产数"] = std::to_string(counts.assets);
    return Reply::ok({{"status", std::move(status)}});
}

// The three accepted results answer 200 and differ only in their message. A job unknown to the
// scheduler leaves the switch and becomes a 503.
Reply ManageApi::startJob(const std::string& job) {
    switch (scheduler_.startSoon(job)) {
    case Scheduler::ManualStart::started:
        return Reply{200, "任务已开始", nullptr};
    case Scheduler::ManualStart::queued:
        return Reply{200, "任务正在运行，本次结束后再运行一次", nullptr};
    case Scheduler::ManualStart::alreadyQueued:
        return Reply{200, "任务已在排队，无需重复启动", nullptr};
    case Scheduler::ManualStart::noSuchJob:
        break;
    }
    throw Refusal(503, "该任务尚未启用");
}
