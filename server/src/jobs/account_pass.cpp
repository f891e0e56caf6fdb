/*
 * Runs `each` over the accounts, user by user, and keeps going when one fails. Grouping the
 * accounts first lets a user's books be worked out once and shared by all accounts of that user.
 * An exception from the books or from `each` is noted in `result` rather than passed on.
 */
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
    // Five failures leave `failures` at 5 and three reasons in `error`.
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

} // namespace

void passEveryAccount(const AccountStore& accounts, const AccountFigures& figures, const JobContext& context,
                      JobResult& result,
                      const std::function<void(std::int64_t, const AccountBooks&, const Account&)>& each) {
    for (const auto& [userId, owned] : accountsByUser(accounts)) {
        // Looked at once per user, so a user already begun is gone through to the last account.
        if (context.stop.stop_requested()) {
            addReason(result.error, "stopped at shutdown");
            break;
        }
        std::optional<AccountBooks> books;
        try {
            books.emplace(figures.books(userId));
        } catch (const std::exception& error) {
            // Without the books none of this user's accounts can be passed, so each counts as a
            // failure.
            for (const Account& account : owned) {
                noteFailure(result, account.id, error.what());
            }
            continue;
        }
        for (const Account& account : owned) {
            try {
                each(userId, *books, account);
            } catch (const std::overflow_error&) {
                // Caught ahead of std::exception, its base, or the account would count as failed
                // instead of skipped.
                noteSkipped(result, "账户 " + std::to_string(account.id), "金额过大");
            } catch (const std::exception& error) {
                noteFailure(result, account.id, error.what());
            }
        }
    }
}
