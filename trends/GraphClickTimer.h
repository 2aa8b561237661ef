#pragma once
// The trend graph's single-tap timer: started by a short tap's release, stopped by a new press, a
// drag or a double tap; when it runs out, the tap can no longer become a double tap and the graph
// opens its menu. One-shot, on the kit's timer, GUI thread only.

#include "platform/kit/CGUIAnimatable.h"

#include <cstdint>

class TrendGraph;

class GraphClickTimer final : public CGUIAnimatable {
public:
    GraphClickTimer(TrendGraph& graph, std::uint32_t periodMs) : m_graph(&graph), m_periodMs(periodMs) {}
    ~GraphClickTimer() override;
    GraphClickTimer(const GraphClickTimer&) = delete;
    GraphClickTimer& operator=(const GraphClickTimer&) = delete;

    // The project's click interval (milliseconds).
    void SetPeriod(std::uint32_t periodMs) { m_periodMs = periodMs; }
    std::uint32_t GetPeriod() const { return m_periodMs; }
    // Starts it again from now.
    void Start();
    void Stop();
    bool IsRunning() const { return m_running; }
    // Runs out: once, and only while running.
    void OnTimer();
    void DoAnimate() override { OnTimer(); }

private:
    TrendGraph* m_graph;
    std::uint32_t m_periodMs;
    bool m_running = false;
};
