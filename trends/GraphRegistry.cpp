/*
 * Joins time buttons to their graphs, whichever of the two is read first. LinkButton links at once
 * when the graph is known and otherwise parks the button under the graph's key, where AddGraph
 * later collects it. A parked button carries a notice that calls back into this registry, so
 * whoever drops the entry must clear the notice too; only Forget need not, as the notice itself
 * runs it.
 */
#include "trends/GraphRegistry.h"

#include "objects/pictures/PictureObject.h"
#include "tags/NumericValue.h"
#include "trends/TrendGraph.h"

GraphRegistry::~GraphRegistry() { Clear(); }

void GraphRegistry::LinkButton(std::uint32_t graphKey, PictureObject& button, std::uint32_t parameter,
                               std::uint16_t functionId)
{
    const Pending pending{&button, parameter, functionId};
    if (TrendGraph* graph = Find(graphKey)) {
        Link(*graph, pending);
        return;
    }
    m_pending.emplace(graphKey, pending);
    button.SetLeaveNotice([this, target = &button] { Forget(target); });
}

void GraphRegistry::Link(TrendGraph& graph, const Pending& pending) const
{
    // No name table or an empty name means the default format without a message; only a non-empty
    // unknown name is reported.
    const std::string format = m_names ? m_names(pending.parameter) : std::string();
    graph.LinkTimeText(*pending.button, pending.functionId,
                       GraphTimeFormat::FromText(format.empty() ? GraphTimeFormat::kDefault : format, true));
}

void GraphRegistry::Forget(PictureObject* button)
{
    std::erase_if(m_pending, [button](const auto& entry) { return entry.second.button == button; });
}

void GraphRegistry::Clear()
{
    for (auto& [key, pending] : m_pending) {
        // The notice captures this registry, so it must not outlive the entry.
        pending.button->SetLeaveNotice(nullptr);
    }
    m_pending.clear();
    m_graphs.clear();
    m_autoScroll.clear();
}

std::shared_ptr<TagValue> GraphRegistry::AutoScrollValue(std::uint32_t graphKey)
{
    // The first asker, graph or button, creates the value; later ones share it.
    std::shared_ptr<TagValue>& value = m_autoScroll[graphKey];
    if (!value) {
        // Off until the graph paints and writes its state: the change is what the buttons show.
        value = std::make_shared<NumericValue<std::uint8_t>>(0);
    }
    return value;
}

void GraphRegistry::AddGraph(std::uint32_t key, TrendGraph& graph)
{
    m_graphs[key] = &graph;
    auto [first, last] = m_pending.equal_range(key);
    for (auto at = first; at != last; ++at) {
        at->second.button->SetLeaveNotice(nullptr);
        Link(graph, at->second);
    }
    m_pending.erase(first, last);
}

void GraphRegistry::RemoveGraph(const TrendGraph& graph)
{
    // Matched by address, not key: if another graph has taken the key over, its entry stays.
    std::erase_if(m_graphs, [&graph](const auto& entry) { return entry.second == &graph; });
}

TrendGraph* GraphRegistry::Find(std::uint32_t key) const
{
    const auto at = m_graphs.find(key);
    return at != m_graphs.end() ? at->second : nullptr;
}
