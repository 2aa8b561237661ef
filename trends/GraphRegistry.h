#pragma once
// The trend graphs of the screen being read and shown, by key (their object id), and the
// graph-time buttons read before their graph. A graph enters when it is made and leaves when it
// goes; a waiting button leaves when its graph takes it or when it goes. The auto-scroll states
// are shared with the graph and the buttons that show them. Every screen change empties all. GUI thread only.

#include "objects/actions/TrendButtonLinksAbs.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class TrendGraph;

class GraphRegistry final : public TrendButtonLinksAbs {
public:
    ~GraphRegistry() override;

    void LinkButton(std::uint32_t graphKey, PictureObject& button, std::uint32_t parameter,
                    std::uint16_t functionId) override;
    void Clear() override;
    std::shared_ptr<TagValue> AutoScrollValue(std::uint32_t graphKey) override;

    // The graph takes the buttons that wait for its key.
    void AddGraph(std::uint32_t key, TrendGraph& graph);
    void RemoveGraph(const TrendGraph& graph);
    TrendGraph* Find(std::uint32_t key) const;
    std::size_t PendingCount() const { return m_pending.size(); }

    // The project's name table, for the buttons' time-format texts.
    void SetNames(std::function<std::string(std::uint32_t)> names) { m_names = std::move(names); }

private:
    struct Pending {
        PictureObject* button;
        std::uint32_t parameter;
        std::uint16_t functionId;
    };
    void Link(TrendGraph& graph, const Pending& pending) const;
    void Forget(PictureObject* button);

    std::map<std::uint32_t, TrendGraph*> m_graphs;
    std::multimap<std::uint32_t, Pending> m_pending;
    std::map<std::uint32_t, std::shared_ptr<TagValue>> m_autoScroll;
    std::function<std::string(std::uint32_t)> m_names;
};
