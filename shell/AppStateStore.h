#pragma once
// "AppState": what the runtime changes while it runs and must find again after a restart. The
// store keeps the values in a settings tree and writes the whole file after each saved change,
// unless writes are held; it rebuilds its contents from the project header when the file belongs
// to another project or build, or cannot be read.

#include "shell/ProjectSectionHeader.h"

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class AppStateStore {
public:
    static constexpr uint32_t kSignature = 0x77CC55AA;
    static constexpr uint8_t kSdoNodeCount = 127;

    AppStateStore();
    virtual ~AppStateStore() = default;
    AppStateStore(const AppStateStore&) = delete;
    AppStateStore& operator=(const AppStateStore&) = delete;

    // Also makes the file and its kept damaged copy known as the runtime's own.
    void SetPath(std::string path);
    const std::string& Path() const { return m_path; }

    // Reads the file and checks it against the project; rebuilds or repairs it and writes it
    // (a repair that leaves every setting as it was writes nothing: a start costs no disk write).
    // Sets resetFlag when the contents were rebuilt. Always true.
    bool Load(const std::string& projectName, const ProjectSectionHeader& header, bool& resetFlag);

    // The write policy: held and not forced, only marks the change; otherwise flushes the marked
    // kept lists and writes the file. True when the file was written.
    bool SaveIfChanged(bool force);
    void Hold() { m_hold = true; }
    // Ends a hold; with force the lists are flushed and the file written as well.
    void Flush(bool force);
    bool IsHeld() const { return m_hold; }
    bool AnythingChanged() const { return m_treeChanged || m_conversionsChanged || m_sdoChanged; }
    bool SaveOnDestruction() const { return m_saveOnDestruction; }

    // Values as text; an absent key gives the default.
    std::string GetText(const std::string& key, const std::string& defaultText = "") const;
    bool Has(const std::string& key) const;
    template <typename T>
    T Get(const std::string& key, T defaultValue) const;

    // A value put into the tree: marks the change.
    void Put(const std::string& key, const std::string& text);
    // Put, then the write policy without force.
    void PutAndSave(const std::string& key, const std::string& text);
    // The 32-bit setters: nothing happens when the stored value (0 when missing) is the same.
    void PutIntIfDifferent(const std::string& key, int value);

    // Entry `index` of a stored list replaced; entries after the first unreadable one are dropped.
    void SetListEntry(const std::string& key, uint16_t index, uint16_t value, bool bitList);
    // Entry `index` of a stored list, or the default.
    uint16_t GetListEntry(const std::string& key, uint16_t index, uint16_t defaultValue, bool bitList) const;
    // The whole stored list.
    std::vector<uint16_t> GetList(const std::string& key, bool bitList) const;
    // Resizes "General.CurrentConversions" (count 0 and 1 change nothing).
    void ResizeConversions(uint16_t count);

    // The kept lists: changed in memory, reaching the tree at the next flush.
    void SetConversionEntry(uint16_t index, uint16_t value);
    void SetSdoNodeEntry(unsigned index, uint16_t value);
    std::size_t ConversionListSize() const { return m_conversions.size(); }
    std::size_t SdoListSize() const { return m_sdoNodes.size(); }

    const boost::property_tree::ptree& Tree() const { return m_tree; }

protected:
    // Writes the tree to the file; false when it could not be written.
    virtual bool Write();
    // Copies the file into the stream; false only when the path names a directory.
    virtual bool OpenForReading(std::stringstream& stream);

    std::string TreeAsIniText() const;
    // Keeps the bytes of a file that does not parse beside it as "AppState.bad" (one generation).
    virtual void KeepDamaged(const std::string& bytes);
    // Removes what an interrupted write left beside the file.
    virtual void RemoveWriteLeftovers();

private:
    // Stored values outside their range get their default, with a log line.
    void ReplaceOutOfRange(const ProjectSectionHeader& header);
    void Rebuild(const std::string& projectName, const ProjectSectionHeader& header);
    // Writes the file only when its settings change: `asRead` is what the file held.
    void Repair(const ProjectSectionHeader& header, const boost::property_tree::ptree& asRead);
    void FlushKeptLists();
    // Write, with a system message when the writes start failing and when they succeed again.
    bool WriteAndReport();
    void WriteAndClearFlag();
    void RefillKeptLists();

    boost::property_tree::ptree m_tree;
    std::string m_path;
    bool m_saveOnDestruction = true;
    bool m_hold = false;
    bool m_treeChanged = false;
    bool m_conversionsChanged = false;
    bool m_sdoChanged = false;
    // A damaged file whose bytes could not be kept aside: it is never written over.
    bool m_damagedLeftInPlace = false;
    bool m_writeFailing = false;
    std::vector<uint16_t> m_conversions;
    uint8_t m_sdoNodeCount = kSdoNodeCount;
    std::vector<uint16_t> m_sdoNodes;
};

// The store of the running runtime: its file is written whole through a temporary file and a
// rename, so a crash or power cut during the write leaves the old file intact. The file is
// written once more when the store ends.
class AppStateFile : public AppStateStore {
public:
    ~AppStateFile() override;
};

#include "shell/SettingsValue.h"

template <typename T>
T AppStateStore::Get(const std::string& key, T defaultValue) const
{
    if (!Has(key)) {
        return defaultValue;
    }
    return Settings::ParseValue<T>(GetText(key)).value_or(defaultValue);
}
