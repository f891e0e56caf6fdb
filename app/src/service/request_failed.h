#pragma once

#include <stdexcept>

// A backend or market request that gave no value. The user has already been told (for the
// backend, by HttpService's toast); the exception only ends the operation that made the request.
class RequestFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
