#pragma once
// What a graph block reads and writes of the project beyond its own record: its entries in
// "General.GraphsRunning" and "Performance.CreateGraphBufferOnDemand" (by block index) and the
// texts of the tag-name table. The manager hands the blocks the project root's; tests their own.

#include <cstdint>
#include <string>

class ProjectRoot;

class GraphBlockSettingsAbs {
public:
    virtual ~GraphBlockSettingsAbs() = default;
    virtual bool GetGraphsRunning(std::uint16_t index) const = 0;
    virtual void SetGraphsRunning(std::uint16_t index, bool running) = 0;
    virtual bool GetCreateGraphBufferOnDemand(std::uint16_t index) const = 0;
    virtual std::string GetTagName(std::uint32_t id) const = 0;

    // What the archives of a block need: the number of the text archive written last
    // ("General.GraphsArchiveNo"), the folders an archive path is taken relative to, whether a
    // folder lies on the boot medium where storing is not allowed, and the free bytes of a folder
    // (the most there is on a volume that reports no size).
    // The defaults answer for a runtime without a project: the system's temporary folder.
    virtual std::uint16_t GetGraphsArchiveNo(std::uint16_t) const { return 0; }
    virtual void SetGraphsArchiveNo(std::uint16_t, std::uint16_t) {}
    virtual bool IsSimulation() const { return false; }
    virtual std::string GetProjectDirectory() const;
    virtual std::string GetDataFolder() const;
    virtual bool IsStorageForbidden(const std::string&) const { return false; }
    virtual std::uint64_t GetFreeBytes(const std::string& folder) const;
};

// No configuration: nothing runs at start, buffers are made at once, no texts.
class GraphBlockSettingsNull : public GraphBlockSettingsAbs {
public:
    bool GetGraphsRunning(std::uint16_t) const override { return false; }
    void SetGraphsRunning(std::uint16_t, bool) override {}
    bool GetCreateGraphBufferOnDemand(std::uint16_t) const override { return false; }
    std::string GetTagName(std::uint32_t) const override { return {}; }
};

// The project root's configuration ("AppState", "vrn.ini") and tag-name table.
class GraphBlockSettingsOfRoot : public GraphBlockSettingsAbs {
public:
    explicit GraphBlockSettingsOfRoot(ProjectRoot& root) : m_root(root) {}
    bool GetGraphsRunning(std::uint16_t index) const override;
    void SetGraphsRunning(std::uint16_t index, bool running) override;
    bool GetCreateGraphBufferOnDemand(std::uint16_t index) const override;
    std::string GetTagName(std::uint32_t id) const override;
    std::uint16_t GetGraphsArchiveNo(std::uint16_t index) const override;
    void SetGraphsArchiveNo(std::uint16_t index, std::uint16_t value) override;
    bool IsSimulation() const override;
    std::string GetProjectDirectory() const override;
    std::string GetDataFolder() const override;
    bool IsStorageForbidden(const std::string& folder) const override;

private:
    ProjectRoot& m_root;
};
