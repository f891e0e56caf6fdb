/*
 * Keeps a bounded queue behind one mutex: a full log drops its oldest entry, and readers get a
 * copy unaffected by later changes.
 */
#include "core/request_log.h"

void RequestLog::record(Entry entry) {
    const std::lock_guard lock(mutex_);
    if (entries_.size() == capacity_) {
        entries_.pop_front();
    }
    entries_.push_back(std::move(entry));
}

std::vector<RequestLog::Entry> RequestLog::entries() const {
    const std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

void RequestLog::clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
}
