/*
 * Passes a start, stop or toggle request to the graph block manager and answers 0 without one.
 */
#include "specialfunctions/GraphFunctions.h"

#include "project/GraphBlockManagerAbs.h"

namespace SF {

std::int32_t StartStopGraphBlock::operator()(const Call& call) const
{
    if (m_blocks == nullptr) {
        return 0;
    }
    return m_blocks->StartStopGraphBlock(call.first.Word(), call.parameter);
}

} // namespace SF
