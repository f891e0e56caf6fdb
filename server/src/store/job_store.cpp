/*
 * Coordinates jobs between instances through one lease row per job and one log row per run. addJob
 * creates the lease row, without which claim finds nothing to update. claim takes the lease and
 * returns a run id; extend and finish match the lease by that id and the holder, so a holder whose
 * lease was taken over changes nothing in it. The lease also carries the highest slot done and the
 * retry state, which claim tests and finish writes. An expires_at of 0 marks a free lease.
 */
#include "store/job_store.h"

#include "store/database.h"

#include "store/soci_includes.h"

#include <limits>

// Jobs run a few times a day, so their statements are prepared on each use rather than kept.

void JobStore::addJob(const std::string& job) {
    // An existing lease row is left as it is, so repeated calls keep its slot and retry state.
    database_.run([&](Session& session) {
        session.sql() << "INSERT INTO job_leases (job_name) VALUES (:n) ON CONFLICT (job_name) DO NOTHING",
            soci::use(job);
    });
}

JobState JobStore::state(const std::string& job) {
    return database_.run([&](Session& session) {
        long long doneSlot = 0;
        long long retryAt = 0;
        long long retryFor = 0;
        int failedRetries = 0;
        session.sql() << "SELECT done_slot, retry_at, retry_for, failed_retries FROM job_leases WHERE job_name = :n",
            soci::use(job), soci::into(doneSlot), soci::into(retryAt), soci::into(retryFor), soci::into(failedRetries);
        return JobState{doneSlot, retryAt, retryFor, failedRetries};
    });
}

std::optional<std::int64_t> JobStore::claim(const std::string& job, const std::string& holder,
                                            const RunClaim& claim, std::int64_t now, std::int64_t expiresAt) {
    return database_.run([&](Session& session) -> std::optional<std::int64_t> {
        soci::session& sql = session.sql();
        Transaction transaction(session);
        // One conditional update takes the lease: of two instances, the second finds it held. An
        // expired lease (expires_at above 0) belonged to a holder that stopped; its run is noted.
        const long long slot = claim.slot;
        // A slot is granted until it is done: slot 41 passes while done_slot is 40 and fails once
        // it is 41. A claim with slot 0 has nothing to compare, so its bound is the largest
        // number.
        const long long slotBound = claim.slot > 0 ? claim.slot : std::numeric_limits<long long>::max();
        const int retryOnly = claim.retryOnly ? 1 : 0;
        const long long nowValue = now;
        const long long expires = expiresAt;
        // The CASE reads expires_at as it was before this UPDATE. With now at 600, an expiry of
        // 500 lets the claim through and saves the old run_id, a released lease has 0 and saves 0,
        // and an expiry of 700 matches no row. With retryOnly set, a retry must also be due.
        soci::statement take =
            (sql.prepare << "UPDATE job_leases SET holder = :h, expires_at = :e, claimed_slot = :s,"
                            " prior_run_id = CASE WHEN expires_at > 0 THEN run_id ELSE 0 END"
                            " WHERE job_name = :n AND expires_at <= :now AND done_slot < :bound"
                            " AND (:retryOnly = 0 OR (retry_at > 0 AND retry_at <= :now2))",
             soci::use(holder), soci::use(expires), soci::use(slot), soci::use(job), soci::use(nowValue),
             soci::use(slotBound), soci::use(retryOnly), soci::use(nowValue));
        if (session.change(take) != 1) {
            return std::nullopt;
        }
        long long priorRun = 0;
        sql << "SELECT prior_run_id FROM job_leases WHERE job_name = :n", soci::use(job), soci::into(priorRun);
        // Only a run still marked running is closed, so a result already recorded stays.
        if (priorRun > 0) {
            sql << "UPDATE job_runs SET result = 'abandoned', ended_at = :t WHERE id = :id AND result = 'running'",
                soci::use(nowValue), soci::use(priorRun);
        }
        // The id exists only after the insert, so the lease gets it in a second update. Sharing
        // the transaction keeps others from seeing the new holder with the old run id.
        long long runId = 0;
        sql << "INSERT INTO job_runs (job_name, run_trigger, holder, started_at, result)"
               " VALUES (:n, :t, :h, :s, 'running') RETURNING id",
            soci::use(job), soci::use(claim.trigger), soci::use(holder), soci::use(nowValue), soci::into(runId);
        sql << "UPDATE job_leases SET run_id = :id WHERE job_name = :n", soci::use(runId), soci::use(job);
        transaction.commit();
        return runId;
    });
}

bool JobStore::extend(const std::string& job, const std::string& holder, std::int64_t runId,
                      std::int64_t expiresAt) {
    return database_.run([&](Session& session) {
        const long long expires = expiresAt;
        const long long run = runId;
        // Time is not checked: a late holder may still extend, as long as nobody has claimed the
        // lease since. Zero rows changed tells it that the lease is gone.
        soci::statement update = (session.sql().prepare << "UPDATE job_leases SET expires_at = :e"
                                                           " WHERE job_name = :n AND holder = :h AND run_id = :r",
                                  soci::use(expires), soci::use(job), soci::use(holder), soci::use(run));
        return session.change(update) == 1;
    });
}

// The claimed slot counts as done whether the run succeeded or failed; a failed one can come back
// through retry_at instead. done_slot never falls: claimed 41 over 40 gives 41, while a claim
// without a slot has 0 and leaves 40.
void JobStore::finish(const std::string& job, const std::string& holder, std::int64_t runId, std::int64_t now,
                      const RunEnd& end) {
    database_.run([&](Session& session) {
        soci::session& sql = session.sql();
        Transaction transaction(session);
        const long long run = runId;
        const long long endedAt = now;
        const long long items = end.items;
        const long long failures = end.failures;
        const long long retryAt = end.retryAt;
        const long long retryFor = end.retryFor;
        const long long skipped = end.skipped;
        const std::string result = end.ok ? "ok" : "failed";
        sql << "UPDATE job_runs SET ended_at = :t, result = :r, items = :i, failures = :f, error = :e, skipped = :s,"
               " skipped_note = :sn WHERE id = :id",
            soci::use(endedAt), soci::use(result), soci::use(items), soci::use(failures), soci::use(end.error),
            soci::use(skipped), soci::use(end.skippedNote), soci::use(run);
        // A holder that lost its lease to another instance leaves the lease to that one.
        sql << "UPDATE job_leases SET holder = '', expires_at = 0, retry_at = :r, retry_for = :rf,"
               " failed_retries = :fr,"
               " done_slot = CASE WHEN claimed_slot > done_slot THEN claimed_slot ELSE done_slot END"
               " WHERE job_name = :n AND holder = :h AND run_id = :id",
            soci::use(retryAt), soci::use(retryFor), soci::use(end.failedRetries), soci::use(job), soci::use(holder),
            soci::use(run);
        transaction.commit();
    });
}

std::vector<JobRunRecord> JobStore::recentRuns(const std::string& job, int limit) {
    return database_.run([&](Session& session) {
        // One row object receives every fetch and is copied into the result; the integers arrive
        // in separate variables and are carried over after each fetch.
        JobRunRecord row;
        long long id = 0, startedAt = 0, endedAt = 0, items = 0, failures = 0, skipped = 0;
        soci::statement select =
            (session.sql().prepare << "SELECT id, run_trigger, holder, started_at, ended_at, result, items, failures,"
                                      " error, skipped, skipped_note FROM job_runs WHERE job_name = :n"
                                      " ORDER BY id DESC LIMIT :l",
             soci::use(job), soci::use(limit), soci::into(id), soci::into(row.trigger), soci::into(row.holder),
             soci::into(startedAt), soci::into(endedAt), soci::into(row.result), soci::into(items),
             soci::into(failures), soci::into(row.error), soci::into(skipped), soci::into(row.skippedNote));
        std::vector<JobRunRecord> runs;
        select.execute();
        while (select.fetch()) {
            row.id = id;
            row.job = job;
            row.startedAt = startedAt;
            row.endedAt = endedAt;
            row.items = items;
            row.failures = failures;
            row.skipped = skipped;
            runs.push_back(row);
        }
        return runs;
    });
}
