#pragma once
// The graph block functions that act on a block through the graph block manager.

#include "specialfunctions/FunctionCall.h"

#include <cstdint>

class GraphBlockManagerAbs;

namespace SF {

// 0x0C1B: starts or stops the graph block whose id is the low 16 bits of argument 1; the
// parameter -1 (always so from the operator) toggles, 0 stops, any other value starts. 0 when
// no block has the id.
class StartStopGraphBlock {
public:
    explicit StartStopGraphBlock(GraphBlockManagerAbs* blocks) : m_blocks(blocks) {}
    std::int32_t operator()(const Call& call) const;

private:
    GraphBlockManagerAbs* m_blocks;
};

} // namespace SF
