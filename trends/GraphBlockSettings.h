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

private:
    ProjectRoot& m_root;
};
