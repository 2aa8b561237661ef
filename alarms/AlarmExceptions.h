#pragma once
// The failures that stop the alarm services from being made; the alarm factory turns them into
// a system message and no service.

#include <stdexcept>
#include <string>

namespace Alarm {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& text) : std::runtime_error(text) {}
};

class HistoryLoadingFailed : public Exception {
public:
    HistoryLoadingFailed() : Exception("Loading history failed") {}
};

class NoMemoryFound : public Exception {
public:
    NoMemoryFound() : Exception("NO HISTORY MEMORY FOUND") {}
};

} // namespace Alarm
