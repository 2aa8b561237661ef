#pragma once
// One queued line of the user action log and the rules its texts follow: the category that
// names the Event column, the byte limits of the user and line texts (cut on whole characters
// with an ellipsis), and the blanking of control characters, so that no text can start a line
// or a column of its own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class UserLogCategory : uint8_t {
    Info = 0,
    TagChange = 1,
    TagLog = 2,
    Function = 3,
    ErrorLog = 4,
    WarningLog = 5,
    MessageLog = 6,
    // Never written: starts a new file inside the writer's queue.
    NewFile = 7,
};

// The Event column's text; "<Unknown>" for a value without a name.
const char* UserLogCategoryName(UserLogCategory category);

struct UserLogRecord {
    static constexpr std::size_t UserLimit = 30;
    static constexpr std::size_t TextLimit = 200;

    // Sortable seconds of the device clock when the line was handed in.
    uint32_t time = 0;
    std::array<char, UserLimit + 1> user{};
    std::array<char, TextLimit + 1> text{};
    UserLogCategory category = UserLogCategory::Info;

    bool IsNewFileMarker() const { return category == UserLogCategory::NewFile; }
    std::string_view User() const { return user.data(); }
    std::string_view Text() const { return text.data(); }

    static UserLogRecord NewFileMarker();
};

// A text of `limit` bytes or more becomes its first n - 3 characters and "…", n being the
// characters that start within its first `limit` bytes; a shorter text stays as it is.
std::string UserLogTruncate(std::string_view text, std::size_t limit);

// TAB, CR, LF and every other character below 32 become blanks: one field's text never
// splits into columns or lines.
std::string UserLogField(std::string_view text);
