#pragma once
// The script table of the project file as the runtime keeps it: per script its 32-byte record
// (code, read tags, watched tags, called scripts), the external script numbers and the call
// records with their argument bindings. Code and names stay in the file and are read per run.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class ProjectSectionHeader;
class ProjectStream;

struct ScriptRecord {
    static constexpr std::uint32_t kSize = 32;

    std::uint32_t codeLength = 0;
    std::uint32_t codePosition = 0;
    std::uint32_t readCount = 0;
    std::uint32_t readPosition = 0;
    std::uint32_t watchedCount = 0;
    std::uint32_t watchedPosition = 0;
    std::uint32_t calledCount = 0;
    std::uint32_t calledPosition = 0;
};

struct ScriptBinding {
    static constexpr std::uint32_t kSize = 12;

    std::uint32_t parameter = 0; // the called script's tag
    std::uint32_t argument = 0;  // the caller's tag
    bool writeBack = false;
};

struct ScriptCallRecord {
    std::uint16_t script = 0;
    std::uint16_t key = 0;
};

class ScriptTable {
public:
    static constexpr std::uint16_t kNoScript = 0xFFFF;

    // Reads the table; false at the first part that cannot be read (what was read stays).
    // Unreadable records or tag lists post the file message with the project file's path.
    bool Read(ProjectStream& stream, const ProjectSectionHeader& header);

    std::uint32_t Count() const { return m_count; }
    std::uint32_t NamePosition() const { return m_namePosition; }
    std::size_t RecordCount() const { return m_records.size(); }
    const ScriptRecord& Record(std::uint16_t index) const { return m_records.at(index); }
    std::size_t ListCount() const { return m_readTags.size(); }
    const std::vector<std::uint32_t>& ReadTags(std::uint16_t index) const { return m_readTags.at(index); }
    const std::vector<std::uint32_t>& WatchedTags(std::uint16_t index) const { return m_watchedTags.at(index); }
    std::size_t CalledListCount() const { return m_calledScripts.size(); }
    const std::vector<std::uint16_t>& CalledScripts(std::uint16_t index) const { return m_calledScripts.at(index); }

    std::uint16_t FindScriptIndex(std::uint16_t externalNumber) const;
    std::uint16_t FindCallScript(std::uint32_t key) const;
    // Null when no call record has the key (the later of two records with one key wins).
    const std::vector<ScriptBinding>* FindBindings(std::uint32_t key) const;
    // Appends the argument tags of the key's bindings; false when no call record has the key.
    bool GetCallArguments(std::uint32_t key, std::vector<std::uint32_t>& ids) const;
    bool IsCallTarget(std::uint16_t index) const;

private:
    bool ReadRecords(ProjectStream& stream, std::uint32_t position);
    bool ReadExternalNumbers(ProjectStream& stream, std::uint32_t position, std::uint32_t count);
    bool ReadCallRecords(ProjectStream& stream);

    std::uint32_t m_count = 0;
    std::uint32_t m_namePosition = 0;
    std::uint32_t m_callCount = 0;
    std::uint32_t m_callPosition = 0;
    std::vector<ScriptRecord> m_records;
    std::vector<std::vector<std::uint32_t>> m_readTags;
    std::vector<std::vector<std::uint32_t>> m_watchedTags;
    std::vector<std::vector<std::uint16_t>> m_calledScripts;
    std::map<std::uint16_t, std::uint16_t> m_externalNumbers;
    std::vector<ScriptCallRecord> m_calls;
    std::vector<std::vector<ScriptBinding>> m_bindings;
    std::unordered_map<std::uint32_t, std::uint32_t> m_keyToRecord;
    std::unordered_map<std::uint32_t, std::uint16_t> m_keyToScript;
};
