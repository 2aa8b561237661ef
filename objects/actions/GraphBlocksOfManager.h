#pragma once
// The graph-block buttons' way to the blocks: the running-state value of a block, found by the
// project's graph block manager.

#include "objects/actions/ActionServiceInterfaces.h"
#include "project/GraphBlockManagerAbs.h"

class GraphBlocksOfManager final : public GraphBlocksAbs {
public:
    explicit GraphBlocksOfManager(GraphBlockManagerAbs* manager) : m_manager(manager) {}
    TagValue* FindGraphData(std::uint16_t id) override
    {
        return m_manager != nullptr ? m_manager->FindRunningStateValue(id) : nullptr;
    }

private:
    GraphBlockManagerAbs* m_manager;
};
