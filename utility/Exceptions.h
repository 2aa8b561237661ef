#pragma once
// The exception types shared by the whole runtime. They live in the lowest layer because the
// utilities throw them as well as the shell and the services.

#include <cstdint>
#include <stdexcept>
#include <string>

// Orderly stop from any depth. Without a text the reason was already reported and the runtime
// stops without a box; with a text the top level shows it in the fatal-error box. Exit code 5.
class ShutDownError : public std::runtime_error {
public:
    ShutDownError() : std::runtime_error(""), showMessage(false) {}
    explicit ShutDownError(const std::string& text) : std::runtime_error(text), showMessage(true) {}

    bool showMessage;
};

// Start-up and reading failures with a text.
class Exception : public std::exception {
public:
    explicit Exception(std::string text) : message(std::move(text)) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
};

// A request for a call form that is not supported ("not supported function").
class NotSupported : public std::logic_error {
public:
    explicit NotSupported(const std::string& text) : std::logic_error(text) {}
};

// An index past the end of one of the runtime's tables (message texts, communication lists).
// Still a std::out_of_range, so whoever takes any bad index keeps working, with the text the
// runtime has always reported for it.
class TableIndexOutOfRange : public std::out_of_range {
public:
    TableIndexOutOfRange() : std::out_of_range("invalid vector<T> subscript") {}
};

// An index past a fixed number of slots (the eight communications of the start-up read).
class SlotIndexOutOfRange : public std::out_of_range {
public:
    SlotIndexOutOfRange() : std::out_of_range("array<>: index out of range") {}
};

namespace KTN::Utility {

// A failed operating-system call. The text is always empty; the code says what failed.
class SystemError : public std::runtime_error {
public:
    explicit SystemError(uint32_t code) : std::runtime_error(""), errorCode(code) {}

    uint32_t errorCode;
};

// Utility-layer error with a message.
class Exception : public std::exception {
public:
    explicit Exception(std::string text) : message(std::move(text)) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
};

} // namespace KTN::Utility

class ProcessSnapshotFailed : public KTN::Utility::Exception {
public:
    ProcessSnapshotFailed() : KTN::Utility::Exception("Creating process snapshot failed") {}
};
