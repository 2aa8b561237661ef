#pragma once
// One user as the user data file and the key file hold it. The id is the record's slot in the
// data file; ids are dense and move down when a user before them is deleted.

#include "users/PasswordVerifier.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class TagValue;

namespace Users {

struct HistoryEntry {
    int32_t version = -1;
    Verifier verifier{};
};

struct UserRecord {
    bool dynamicPassword = false;
    bool expiry = false;
    bool passwordChanged = false;
    bool locked = false;
    uint32_t id = 0;
    std::string name;
    int32_t version = 1;
    Verifier verifier{};
    // The old-form history of the data file, most recent first (version -1: empty).
    std::vector<HistoryEntry> history;
    // The key file's hashes: the current one (with version 2) and the history, newest first.
    std::string hash;
    std::vector<std::string> hashHistory;
    uint8_t language = 0;
    uint32_t passwordAgeStart = 0;
    uint16_t group = 0;
    uint8_t failedLogins = 0;
    // The PLC string tag that holds a dynamic password; null when the project has none for it.
    TagValue* passwordTag = nullptr;

    StoredPassword Stored() const { return {version, verifier, hash}; }

    uint16_t Flags() const
    {
        return static_cast<uint16_t>((dynamicPassword ? 1 : 0) | (expiry ? 2 : 0) | (passwordChanged ? 4 : 0) |
                                     (locked ? 8 : 0));
    }
    void SetFlags(uint16_t flags)
    {
        dynamicPassword = (flags & 1) != 0;
        expiry = (flags & 2) != 0;
        passwordChanged = (flags & 4) != 0;
        locked = (flags & 8) != 0;
    }
    // A new hash becomes current; the previous one goes to the front of the history, which keeps
    // at most `depth` entries together with the old-form history it displaces.
    void PushHash(std::string newHash, std::size_t depth)
    {
        if (depth != 0 && version == kHashedVersion && !hash.empty()) {
            hashHistory.insert(hashHistory.begin(), std::move(hash));
        } else if (depth != 0 && version != kHashedVersion) {
            // The file held this old-form verifier already; it moves into the old-form history.
            history.insert(history.begin(), HistoryEntry{version, verifier});
        }
        if (hashHistory.size() > depth) {
            hashHistory.resize(depth);
        }
        // The old-form entries are older than every hash: only what the depth leaves of them stays.
        const std::size_t oldKept = depth - std::min(depth, hashHistory.size());
        history.resize(std::max(depth, oldKept));
        for (std::size_t i = oldKept; i < history.size(); ++i) {
            history[i] = HistoryEntry{};
        }
        history.resize(depth);
        hash = std::move(newHash);
        version = kHashedVersion;
        verifier = Verifier{};
    }
    // The password, its history and its age as `before` had them (a change that was not stored).
    void RestorePassword(const UserRecord& before)
    {
        passwordChanged = before.passwordChanged;
        version = before.version;
        verifier = before.verifier;
        history = before.history;
        hash = before.hash;
        hashHistory = before.hashHistory;
        passwordAgeStart = before.passwordAgeStart;
    }
    // A dynamic password was replaced: the hash of the text it had goes to the front of the
    // history (its current password stays the tag's text).
    void PushDynamicHash(std::string oldHash, std::size_t depth)
    {
        if (depth == 0 || oldHash.empty()) {
            return;
        }
        hashHistory.insert(hashHistory.begin(), std::move(oldHash));
        if (hashHistory.size() > depth) {
            hashHistory.resize(depth);
        }
    }
};

} // namespace Users
