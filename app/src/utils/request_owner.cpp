#include "utils/request_owner.h"

namespace {
// Requests start on the GUI thread only; the scopes are a plain stack on it.
thread_local const RequestOwner *starting = nullptr;
}  // namespace

RequestOwner::Scope::Scope(const RequestOwner &owner) : previous_(std::exchange(starting, &owner)) {}

RequestOwner::Scope::~Scope() { starting = previous_; }

RequestOwner RequestOwner::current() { return starting ? *starting : RequestOwner(); }
