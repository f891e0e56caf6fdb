// A long mixed load on a running lanxi-server: password logins, bookkeeping reads and writes,
// backtests and index reads from several clients at once, while the server's resident memory and
// open files are sampled from /proc. Writes samples.csv and minutes.csv into the output folder,
// then prints each aim of the run and whether it was met. bench/soak/run starts the services and
// draws the chart.
//
//   soak_load --port P --data-dir DIR --pid PID --minutes M --out DIR [--clients N] [--think-ms T]

#include "api_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Settings {
    std::uint16_t port = 0;
    fs::path dataDir;
    int pid = 0;
    int minutes = 30;
    fs::path out;
    int clients = 8;
    int thinkMs = 20;
    int sampleSeconds = 5;
};

Settings parse(int argc, char** argv) {
    Settings settings;
    const std::map<std::string, std::function<void(const std::string&)>> options = {
        {"--port", [&](const std::string& v) { settings.port = static_cast<std::uint16_t>(std::stoi(v)); }},
        {"--data-dir", [&](const std::string& v) { settings.dataDir = v; }},
        {"--pid", [&](const std::string& v) { settings.pid = std::stoi(v); }},
        {"--minutes", [&](const std::string& v) { settings.minutes = std::stoi(v); }},
        {"--out", [&](const std::string& v) { settings.out = v; }},
        {"--clients", [&](const std::string& v) { settings.clients = std::stoi(v); }},
        {"--think-ms", [&](const std::string& v) { settings.thinkMs = std::stoi(v); }},
    };
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto option = options.find(argv[i]);
        if (option == options.end()) {
            throw std::invalid_argument(std::string("unknown option ") + argv[i]);
        }
        option->second(argv[i + 1]);
    }
    if (settings.port == 0 || settings.pid == 0 || settings.dataDir.empty() || settings.out.empty() ||
        settings.minutes < 1 || settings.clients < 1) {
        throw std::invalid_argument("usage: soak_load --port P --data-dir DIR --pid PID --minutes M --out DIR "
                                    "[--clients N] [--think-ms T]");
    }
    return settings;
}

// The "VmRSS:" line of /proc/PID/status, in KiB.
long residentKib(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    throw std::runtime_error("no server process " + std::to_string(pid));
}

long openFiles(int pid) {
    const auto entries = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd");
    return static_cast<long>(std::distance(fs::begin(entries), fs::end(entries)));
}

json accepted(const json& reply, const std::string& what) {
    if (reply.at("code") != 200) {
        throw std::runtime_error(what + " refused: " + reply.dump());
    }
    return reply.at("data");
}

// The latencies and failures of one minute of the run.
struct Minute {
    std::vector<double> milliseconds;
    long failures = 0;
};

// Shared by every client: what each request took, filed under the minute it started in.
class Record {
public:
    Record(Clock::time_point start, int minutes) : start_(start), minutes_(minutes) {}

    // `failure` is empty for a request answered with code 200, else what went wrong.
    void add(Clock::time_point begun, double milliseconds, const std::string& request, const std::string& failure) {
        const auto minute = std::chrono::duration_cast<std::chrono::minutes>(begun - start_).count();
        if (minute >= minutes_) {
            return;
        }
        const std::lock_guard lock(mutex_);
        Minute& slot = byMinute_[minute];
        slot.milliseconds.push_back(milliseconds);
        if (!failure.empty()) {
            slot.failures += 1;
            failures_[request + ": " + failure] += 1;
        }
    }

    std::map<long, Minute> take() {
        const std::lock_guard lock(mutex_);
        return std::move(byMinute_);
    }

    // How often each request failed, and how.
    std::map<std::string, long> failures() {
        const std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    Clock::time_point start_;
    int minutes_;
    std::mutex mutex_;
    std::map<long, Minute> byMinute_;
    std::map<std::string, long> failures_;
};

struct Step {
    std::string name;
    std::function<json()> call;
};

// One user of the books: logged in by SMS once, with a password for the later logins, an account
// and the indices its backtests hold.
class LoadClient {
public:
    LoadClient(const Settings& settings, int index, const std::vector<long long>& indices)
        : api_(settings.port), telephone_("1370000" + std::to_string(1000 + index)) {
        api_.loginBySms(settings.dataDir, telephone_);
        accepted(api_.post("/usercenter/reset/password", {{"password", password}, {"password_two", password}}),
                 "password");
        account_ = std::to_string(accepted(api_.post("/jizhang/accounts/add", {{"name", "账户" + std::to_string(index)},
                                                                               {"init_amount", "10000"},
                                                                               {"init_amount_date", "2024-01-02"},
                                                                               {"init_currency", "CNY"},
                                                                               {"mark", ""}}),
                                           "account")
                                      .at("id")
                                      .get<long long>());
        // Each client backtests its own five indices over five years.
        json holdings = json::array();
        for (std::size_t i = 0; i < 5 && i < indices.size(); ++i) {
            holdings.push_back({{"bdid", indices[(index + i) % indices.size()]}, {"weight", 20}});
        }
        backtest_ = {{"begin_date", "2019-01-01"}, {"end_date", ""}, {"base_bdids", json::array()}, {"bd_list", holdings}};
        firstIndex_ = indices.at(index % indices.size());
        // The clients' logins are spread over the interval rather than all at once.
        loginPhase_ = loginInterval * index / settings.clients;
    }

    // Runs the mix until `until`, filing each request in `record`.
    void run(Clock::time_point until, Record& record, std::chrono::milliseconds think) {
        // Reads more often than writes, as people use the books, and a login every half minute:
        // each costs a password hash of 64 MiB and a core for a while, and the server refuses
        // logins that would wait long for one.
        const std::vector<Step> usage = {
            {"profile", [this] { return api_.get("/usercenter/profile"); }},
            {"accounts", [this] { return api_.get("/jizhang/accounts"); }},
            {"account summary", [this] { return api_.get("/jizhang/accounts/get/" + account_); }},
            {"transfer add", [this] { return addTransfer(); }},
            {"transfer query",
             [this] { return api_.post("/jizhang/transfer/query", {{"account_id", account_}, {"last_id", 0}}); }},
            {"accounts", [this] { return api_.get("/jizhang/accounts"); }},
            {"transfer delete", [this] { return removeTransfer(); }},
            {"backtest", [this] { return api_.post("/touzi/zuhe/huice", backtest_); }},
            {"index list", [this] { return api_.get("/touzi/zhishu/simple_list"); }},
            {"index query", [this] { return api_.post("/touzi/zhishu/query", {{"limit", 20}}); }},
            {"index returns",
             [this] { return api_.get("/touzi/zhishu/get_shouyili/" + std::to_string(firstIndex_)); }},
            {"account summary", [this] { return api_.get("/jizhang/accounts/get/" + account_); }},
        };
        const Step login{"password login", [this] { return logIn(); }};
        auto lastLogin = Clock::now() - loginPhase_;
        for (std::size_t index = 0; Clock::now() < until;) {
            const bool loginDue = Clock::now() - lastLogin >= loginInterval;
            const Step& step = loginDue ? login : usage[index++ % usage.size()];
            lastLogin = loginDue ? Clock::now() : lastLogin;
            const auto begun = Clock::now();
            std::string failure;
            try {
                const json reply = step.call();
                if (reply.at("code") != 200) {
                    failure = reply.at("code").dump() + " " + reply.value("message", std::string());
                }
            } catch (const std::exception& error) {
                failure = error.what();
            }
            record.add(begun, std::chrono::duration<double, std::milli>(Clock::now() - begun).count(), step.name,
                       failure);
            std::this_thread::sleep_for(think);
        }
    }

private:
    static constexpr const char* password = "soak-pass-2024";
    static constexpr std::chrono::seconds loginInterval{30};

    json logIn() {
        json reply = api_.post("/auth/login", {{"mobile", telephone_}, {"password", password}, {"platform", "linux"}});
        if (reply.at("code") == 200) {
            api_.setToken(reply.at("data").at("access_token").get<std::string>());
        }
        return reply;
    }

    json addTransfer() {
        json reply = api_.post("/jizhang/transfer/add", {{"account_id", account_},
                                                          {"change_type", 1},
                                                          {"amount", "12.34"},
                                                          {"currency", "CNY"},
                                                          {"create_time", "2024-03-04"},
                                                          {"mark", "soak"}});
        if (reply.at("code") == 200) {
            pendingTransfer_ = reply.at("data").at("id").get<long long>();
        }
        return reply;
    }

    // Takes back the transfer added before, so that the books keep one size through the run.
    json removeTransfer() {
        if (pendingTransfer_ == 0) {
            return json{{"code", 200}};
        }
        const json ids = json::array({pendingTransfer_});
        pendingTransfer_ = 0;
        return json::parse(api_.send("POST", "/jizhang/transfer/del", ids.dump(), "application/json").body);
    }

    ApiClient api_;
    std::string telephone_;
    std::string account_;
    json backtest_;
    long long firstIndex_ = 0;
    long long pendingTransfer_ = 0;
    std::chrono::milliseconds loginPhase_{0};
};

struct Sample {
    double seconds;
    long rssKib;
    long files;
};

double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

void printAim(const std::string& aim, const std::string& measured, bool met) {
    std::cout << "aim: " << std::left << std::setw(58) << aim << measured << "  " << (met ? "met" : "NOT MET") << '\n';
}

} // namespace

int main(int argc, char** argv) try {
    const Settings settings = parse(argc, argv);
    fs::create_directories(settings.out);

    std::vector<long long> indices;
    ApiClient visitor(settings.port);
    for (const json& row : accepted(visitor.get("/touzi/zhishu/simple_list"), "index list")) {
        indices.push_back(row.at("bdid").get<long long>());
    }
    if (indices.empty()) {
        throw std::runtime_error("the server has no indices");
    }
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int i = 0; i < settings.clients; ++i) {
        clients.push_back(std::make_unique<LoadClient>(settings, i, indices));
    }

    const auto start = Clock::now();
    const auto until = start + std::chrono::minutes(settings.minutes);
    Record record(start, settings.minutes);
    std::vector<std::thread> threads;
    for (auto& client : clients) {
        threads.emplace_back([&, &client = *client] {
            client.run(until, record, std::chrono::milliseconds(settings.thinkMs));
        });
    }

    std::vector<Sample> samples;
    std::ofstream sampleFile(settings.out / "samples.csv");
    sampleFile << "seconds,rss_kib,open_files\n";
    for (auto next = start; next <= until; next += std::chrono::seconds(settings.sampleSeconds)) {
        std::this_thread::sleep_until(next);
        const Sample sample{std::chrono::duration<double>(Clock::now() - start).count(), residentKib(settings.pid),
                            openFiles(settings.pid)};
        samples.push_back(sample);
        sampleFile << std::fixed << std::setprecision(1) << sample.seconds << ',' << sample.rssKib << ','
                   << sample.files << std::endl;
    }
    for (auto& thread : threads) {
        thread.join();
    }

    std::ofstream minuteFile(settings.out / "minutes.csv");
    minuteFile << "minute,requests,failures,p50_ms,p99_ms\n";
    std::vector<double> p99s;
    long failures = 0;
    long requests = 0;
    for (const auto& [index, minute] : record.take()) {
        p99s.push_back(percentile(minute.milliseconds, 0.99));
        failures += minute.failures;
        requests += static_cast<long>(minute.milliseconds.size());
        minuteFile << index + 1 << ',' << minute.milliseconds.size() << ',' << minute.failures << ',' << std::fixed
                   << std::setprecision(2) << percentile(minute.milliseconds, 0.5) << ',' << p99s.back() << '\n';
    }

    // Memory and files are judged after a warm-up: from minute 5, or from the middle of a shorter
    // run. A minute's RSS is its lowest sample: a password login holds 64 MiB while it hashes, and
    // a sample taken meanwhile says nothing about what stays.
    const int settled = std::max(1, std::min(5, settings.minutes / 2));
    std::map<int, long> floorByMinute;
    long fewestFiles = std::numeric_limits<long>::max();
    long mostFiles = 0;
    for (const Sample& sample : samples) {
        const int minute = std::min(settings.minutes, static_cast<int>(sample.seconds / 60) + 1);
        long& lowest = floorByMinute.try_emplace(minute, sample.rssKib).first->second;
        lowest = std::min(lowest, sample.rssKib);
        if (minute >= settled) {
            fewestFiles = std::min(fewestFiles, sample.files);
            mostFiles = std::max(mostFiles, sample.files);
        }
    }
    const long baseRss = floorByMinute.at(settled);
    long highestRss = baseRss;
    for (auto minute = floorByMinute.upper_bound(settled); minute != floorByMinute.end(); ++minute) {
        highestRss = std::max(highestRss, minute->second);
    }
    const double growth = 100.0 * static_cast<double>(highestRss - baseRss) / static_cast<double>(baseRss);
    const double worstRatio =
        p99s.size() < 2 ? 1.0 : *std::max_element(p99s.begin() + 1, p99s.end()) / std::max(p99s.front(), 1e-3);

    const long highestSample =
        std::max_element(samples.begin(), samples.end(), [](const Sample& x, const Sample& y) {
            return x.rssKib < y.rssKib;
        })->rssKib;

    const std::string since = "minute " + std::to_string(settled);
    std::cout << requests << " requests in " << settings.minutes << " min from " << settings.clients << " clients, "
              << failures << " failed; RSS floor " << floorByMinute.begin()->second / 1024 << " MiB in minute 1, "
              << baseRss / 1024 << " MiB in " << since << ", " << floorByMinute.rbegin()->second / 1024
              << " MiB in the last; highest sample " << highestSample / 1024 << " MiB\n";
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << growth << " %";
    printAim("RSS growth after " + since + " below 5 %", text.str(), growth < 5.0);
    // Each client holds at most one connection to the server at a time; more than that is a leak.
    text.str("");
    text << fewestFiles << ".." << mostFiles;
    printAim("open files from " + since + " on flat (range within " + std::to_string(settings.clients) + ")",
             text.str(), mostFiles - fewestFiles <= settings.clients);
    text.str("");
    text << std::fixed << std::setprecision(2) << worstRatio << "×";
    printAim("p99 of every minute within 1.5× of the first minute's", text.str(), worstRatio <= 1.5);
    printAim("no failed request", std::to_string(failures), failures == 0);
    for (const auto& [what, count] : record.failures()) {
        std::cout << "  failed " << count << "×  " << what << '\n';
    }
    return 0;
} catch (const std::exception& error) {
    std::cerr << "soak_load: " << error.what() << '\n';
    return 1;
}
