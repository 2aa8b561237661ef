/*
 * Turns trend button calls into operations on the graph found by argument 1, and clears graph
 * buffers by block id. Scroll steps and zoom factors are computed as 16.16 fixed-point integers
 * and become doubles only when handed to the graph.
 */
#include "specialfunctions/TrendFunctions.h"

#include "objects/periphery/TrendGraphAbs.h"
#include "project/GraphBlockManagerAbs.h"
#include "utility/SystemMessagePosters.h"

namespace SF {

namespace {

constexpr std::int64_t kOne = 0x10000;
// 0.01 in 16.16, truncated.
constexpr std::int64_t kHundredth = kOne / 100;

double FromFixed(std::int64_t value) { return static_cast<double>(value) / static_cast<double>(kOne); }

} // namespace

// The low byte counts hundredths, negative for left. 50 gives 50 * 655 = 32750, about 0.4997 and
// not quite 0.5, because kHundredth is truncated.
std::int32_t TrendGraphKey::ScrollStep(std::uint32_t argument, bool left)
{
    const std::int64_t s = static_cast<std::int64_t>(argument & 0xFF) * (left ? -1 : 1);
    return static_cast<std::int32_t>((s * kOne * kHundredth) >> 16);
}

// Zooming in yields the reciprocal: for 2 it is 32768 (0.5), while zooming out gives 131072 (2.0).
// Zero is returned for a zero byte, which avoids the division, and the caller reports it as an
// invalid zoom.
std::int64_t TrendGraphKey::ZoomFactor(std::uint32_t argument, bool in)
{
    const std::int64_t n = argument & 0xFF;
    if (n == 0) {
        return 0;
    }
    return in ? (std::int64_t{1} << 32) / (n * kOne) : n * kOne;
}

std::int32_t TrendGraphKey::operator()(const Call& call) const
{
    TrendGraphAbs* graph = m_screens != nullptr ? m_screens->FindTrendGraph(call.first.Value()) : nullptr;
    if (graph == nullptr || !graph->ShowsGraphBlock()) {
        return 0;
    }
    // Where two ids share a case, the comparison with call.id picks the direction.
    switch (call.id) {
    case 0x0C06:
    case 0x0C07: graph->ScrollBy(FromFixed(ScrollStep(call.second.Value(), call.id == 0x0C06))); break;
    case 0x0C03:
    case 0x0C04: graph->MoveRulerBy(FromFixed(ScrollStep(call.second.Value(), call.id == 0x0C03))); break;
    case 0x0C08:
    case 0x0C09: graph->StepRuler(call.id == 0x0C09); break;
    case 0x0C10: graph->RulerToEnd(); break;
    case 0x0C11: graph->RulerToStart(); break;
    case 0x0C0A: graph->ScrollWindowToEnd(); break;
    case 0x0C0B: graph->ScrollWindowToStart(); break;
    case 0x0C0E:
    case 0x0C0F: {
        const std::int64_t factor = ZoomFactor(call.second.Value(), call.id == 0x0C0E);
        if (factor == 0) {
            SystemMessage::PostError(kInvalidZoom, SystemMessage::Action::None);
            return 0;
        }
        graph->ZoomBy(FromFixed(factor));
        break;
    }
    case 0x0C12: {
        const bool wasOn = graph->GetAutoScroll();
        graph->SetAutoScrollOn(!wasOn);
        // The scales are updated only when auto-scroll has just been switched on.
        if (!wasOn) {
            graph->UpdateScales();
        }
        break;
    }
    case 0x0C1C: graph->SetAutoScale(true); break;
    default: return 0;
    }
    return 1;
}

std::int32_t ClearGraphBuffer::operator()(const Call& call) const
{
    // Only the low 16 bits select the block: 0x00010005 finds block 5.
    GraphBlockAbs* block =
        m_blocks != nullptr ? m_blocks->FindGraphBlock(static_cast<std::uint16_t>(call.first.Value() & 0xFFFF)) : nullptr;
    if (block == nullptr) {
        SystemMessage::PostError(kNotFound, SystemMessage::Action::None);
        return 0;
    }
    block->ClearBuffer();
    return 1;
}

} // namespace SF
