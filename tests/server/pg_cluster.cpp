/*
 * Runs a private PostgreSQL server by calling initdb and pg_ctl as child processes. The
 * constructor fixes port, password and data folder once, creates the cluster and starts it, so
 * stop and start can alternate while url() stays valid. Each tool goes through run, which throws
 * on failure, and running_ tells the destructor whether a server is left to shut down.
 */
#include "pg_cluster.h"

#include "child_process.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace {

const std::filesystem::path binDir = "/usr/lib/postgresql/15/bin";


// Joins four random numbers as hex digits only, so the text fits unescaped into both the password
// file's single line and the address built by url().
std::string randomPassword() {
    std::random_device random;
    std::ostringstream text;
    for (int i = 0; i < 4; ++i) {
        text << std::hex << random();
    }
    return text.str();
}

} // namespace

std::uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which asks the kernel to pick an unused one; getsockname then reads the
    // choice back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

bool PgCluster::available() {
    return std::filesystem::exists(binDir / "initdb");
}

PgCluster::PgCluster(const std::vector<std::string>& settings)
    : dir_("lanxi-pgcluster-"), asPostgres_(::geteuid() == 0), settings_(settings), port_(freeLoopbackPort()),
      password_(randomPassword()) {
    const auto passwordFile = dir_.path() / "pwfile";
    std::ofstream(passwordFile) << password_ << '\n';
    std::filesystem::permissions(passwordFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // initdb runs as postgres in this case, so that user must own the folder to create "data" in
    // it, and the file because only its owner may read it.
    if (asPostgres_) {
        const passwd* postgres = ::getpwnam("postgres");
        for (const auto& path : {dir_.path(), passwordFile}) {
            if (postgres == nullptr || ::chown(path.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
                throw std::runtime_error("cannot hand " + path.string() + " to the postgres user");
            }
        }
    }
    run("initdb", {"-D", (dir_.path() / "data").string(), "-U", "lanxi", "--pwfile=" + passwordFile.string(), "-A",
                   "scram-sha-256", "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"});
    std::filesystem::remove(passwordFile);
    start();
}

PgCluster::~PgCluster() {
    if (running_) {
        try {
            // Immediate mode skips the clean shutdown, which costs nothing because the data is
            // thrown away.
            run("pg_ctl", {"-D", (dir_.path() / "data").string(), "-m", "immediate", "-w", "stop"});
        } catch (const std::exception&) {
            // The folder goes anyway; a server left without it stops on its own checks.
        }
    }
}

void PgCluster::stop() {
    run("pg_ctl", {"-D", (dir_.path() / "data").string(), "-m", "fast", "-w", "stop"});
    // Reached only when pg_ctl succeeded; after a throw the flag stays true and the destructor
    // tries again.
    running_ = false;
}

void PgCluster::start() {
    std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " + dir_.path().string() +
                          " -c fsync=off";
    // A setting "max_connections=20" becomes " -c max_connections=20". pg_ctl takes all options as
    // one string and splits it at spaces, so a value with a space needs its own quotes.
    for (const std::string& setting : settings_) {
        options += " -c " + setting;
    }
    run("pg_ctl", {"-D", (dir_.path() / "data").string(), "-l", (dir_.path() / "server.log").string(), "-w", "-o",
                   options, "start"});
    running_ = true;
}

std::string PgCluster::url() const {
    return "postgresql://lanxi:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

std::string PgCluster::log() const {
    std::ifstream in(dir_.path() / "server.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void PgCluster::run(const std::string& tool, const std::vector<std::string>& args) const {
    std::string program = (binDir / tool).string();
    std::vector<std::string> argv = args;
    if (asPostgres_) {
        // The "--" ends runuser's own options, so "-D" and the rest reach the tool.
        argv.insert(argv.begin(), {"-u", "postgres", "--", program});
        program = "/usr/sbin/runuser";
    }
    ChildProcess child(program, argv, {}, dir_.path());
    const auto status = child.waitForExit(std::chrono::seconds(60));
    // An empty status also differs from 0, so a tool without an exit code in time throws too.
    if (status != 0) {
        throw std::runtime_error(tool + " failed: " + child.standardError() + child.standardOutput());
    }
}
