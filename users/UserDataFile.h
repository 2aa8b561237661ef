#pragma once
// The user data file ("<project>.pwm": a 48-byte header and one fixed-size record per user) and
// the key file beside it ("<project>.pwk": the password hashes). Both are read whole and written
// whole through a temporary file and a rename, the key file first: a crash between the two leaves
// every user with a password that still logs in (see ARCHITECTURE.md, "User management").

#include "users/UserRecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Users {

struct DataFileHeader {
    static constexpr std::size_t kSize = 48;
    static constexpr std::size_t kRecordFixed = 76;

    // The tool's 32 leading bytes and whatever lies between the header and the first record.
    std::string lead;
    int32_t firstRecord = kSize;
    uint16_t count = 0;
    uint16_t maxUsers = 0;
    uint8_t depth = 0;
    uint8_t groupWords = 1;
    uint16_t stride = 0;
    int32_t nextId = 0;

    uint16_t ExpectedStride() const { return static_cast<uint16_t>(kRecordFixed + 24u * depth + 4u * groupWords); }
};

struct DataFileContents {
    DataFileHeader header;
    // In slot order; records whose group bits name no group are kept with group 0xFFFF.
    std::vector<UserRecord> users;
};

class UserDataFile {
public:
    UserDataFile(std::string dataPath, std::string keyPath, std::string markerPath);

    const std::string& DataPath() const { return m_dataPath; }
    const std::string& KeyPath() const { return m_keyPath; }

    // False with the reason when the file is missing, short or inconsistent. A key file that
    // others may read is made owner-only first.
    bool Load(DataFileContents& contents, std::string& problem) const;
    // Both files' bytes, made where the contents live (the GUI thread), so that the writes can
    // happen elsewhere.
    struct Bytes {
        std::string keys;
        std::string data;
    };
    static Bytes Serialize(const DataFileContents& contents);
    // Writes both files whole (key file first), then empties the marker; false when either write
    // failed, and the files on disk are then the old ones or, for the key file only, the new one.
    // Any thread: only the paths are read. `betweenFiles` runs once the key file is written.
    bool Write(const Bytes& bytes, bool touchMarker, const std::function<void()>& betweenFiles = {}) const;
    // Empties the marker, made new and renamed into place.
    void TouchMarker() const;
    // At the start: the temporaries that writes of the three files left when they were killed
    // before their rename (they hold user data); a write under way in this process keeps its own.
    void RemoveLeftovers() const;

    static std::string SerializeData(const DataFileContents& contents);
    static bool ParseData(const std::string& bytes, DataFileContents& contents, std::string& problem);
    static std::string SerializeKeys(const std::vector<UserRecord>& users);
    // Hands the hashes to the users of the same name (case-insensitive).
    static void ParseKeys(const std::string& text, std::vector<UserRecord>& users);
    // Lower-case ASCII: user names match without regard to the case of their letters.
    static std::string Key(const std::string& name);

private:
    std::string m_dataPath;
    std::string m_keyPath;
    std::string m_markerPath;
};

} // namespace Users
