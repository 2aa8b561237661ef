/*
 * Opens the graph's menu one period after Start; OnTimer stops the timer before it calls the
 * graph, so each start opens the menu at most once.
 */
#include "trends/GraphClickTimer.h"

#include "trends/TrendGraph.h"

GraphClickTimer::~GraphClickTimer()
{
    Stop();
    m_graph = nullptr;
}

void GraphClickTimer::Start()
{
    Stop();
    m_running = true;
    StartAnimationTimer(m_periodMs);
}

void GraphClickTimer::Stop()
{
    m_running = false;
    if (IsAnimationTimerRunning()) {
        StopAnimationTimer();
    }
}

void GraphClickTimer::OnTimer()
{
    if (!m_running || m_graph == nullptr) {
        return;
    }
    Stop();
    m_graph->OpenMenu();
}
