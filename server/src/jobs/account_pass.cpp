#include "jobs/account_pass.h"

#include "store/account_figures.h"
#include "store/account_store.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// The reasons of this many failed accounts are kept in a run's result; the rest are counted.
constexpr std::int64_t reasonsKept = 3;

void addReason(std::string& text, const std::string& reason) {
    text += (text.empty() ? "" : "; ") + reason;
}

void noteFailure(JobResult& result, std::int64_t accountId, const std::string& reason) {
    if (++result.failures <= reasonsKept) {
        addReason(result.error, "account " + std::to_string(accountId) + ": " + reason);
    }
}

std::map<std::int64_t, std::vector<Account>> accountsByUser(const AccountStore& accounts) {
    std::map<std::int64_t, std::vector<Account>> byUser;
    for (OwnedAccountRow& row : accounts.everyAccount()) {
        byUser[row.userId].push_back(std::move(row.account));
    }
    return byUser;
}

std::string skippedNote(std::int64_t count, const std::vector<std::int64_t>& named) {
    std::string note = std::to_string(count) + (count == 1 ? " account" : " accounts") + " skipped, figures too large:";
    for (const std::int64_t id : named) {
        note += (id == named.front() ? " " : ", ") + std::to_string(id);
    }
    return count > static_cast<std::int64_t>(named.size()) ? note + ", …" : note;
}

} // namespace

void passEveryAccount(const AccountStore& accounts, const AccountFigures& figures, const JobContext& context,
                      JobResult& result,
                      const std::function<void(std::int64_t, const AccountBooks&, const Account&)>& each) {
    std::int64_t skipped = 0;
    std::vector<std::int64_t> named;
    for (const auto& [userId, owned] : accountsByUser(accounts)) {
        if (context.stop.stop_requested()) {
            addReason(result.error, "stopped at shutdown");
            break;
        }
        std::optional<AccountBooks> books;
        try {
            books.emplace(figures.books(userId));
        } catch (const std::exception& error) {
            for (const Account& account : owned) {
                noteFailure(result, account.id, error.what());
            }
            continue;
        }
        for (const Account& account : owned) {
            try {
                each(userId, *books, account);
            } catch (const std::overflow_error&) {
                if (++skipped <= namedSkips) {
                    named.push_back(account.id);
                }
            } catch (const std::exception& error) {
                noteFailure(result, account.id, error.what());
            }
        }
    }
    if (skipped > 0) {
        result.note = skippedNote(skipped, named);
    }
}
