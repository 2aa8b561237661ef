#pragma once
// The keys of a trend graph on the current screen (argument 1: the graph's object id): scroll
// left and right by hundredths of the window (0x0C06, 0x0C07; the step in the low byte of
// argument 2), scroll to the end or the start (0x0C0A, 0x0C0B), zoom in and out by the low byte
// of argument 2 (0x0C0E, 0x0C0F), toggle auto-scroll (0x0C12), restore auto-scaling (0x0C1C), and
// move its ruler by hundredths of the window (0x0C03, 0x0C04), one sample older or newer (0x0C08,
// 0x0C09), to the newest or the oldest sample (0x0C10, 0x0C11);
// and the clearing of a graph block's samples (0x0C14, argument 1: the block id). 0 when there
// is no such graph showing a block, or no such block.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"

#include <cstdint>

class GraphBlockManagerAbs;

namespace SF {

class TrendGraphKey {
public:
    static constexpr const char* kInvalidZoom = "Invalid zoomFactor";

    explicit TrendGraphKey(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

    // The scroll step of a key in 16.16: the low byte as hundredths, through the 16.16 value of
    // 0.01 (655), so that 100 gives 65500.
    static std::int32_t ScrollStep(std::uint32_t argument, bool left);
    // The zoom factor of a key in 16.16 (zoom in 1/n, zoom out n); 0 for n = 0.
    static std::int64_t ZoomFactor(std::uint32_t argument, bool in);

private:
    ScreenOperations* m_screens;
};

class ClearGraphBuffer {
public:
    static constexpr const char* kNotFound = "Could not clear buffer: GraphBlock not found";

    explicit ClearGraphBuffer(GraphBlockManagerAbs* blocks) : m_blocks(blocks) {}
    std::int32_t operator()(const Call& call) const;

private:
    GraphBlockManagerAbs* m_blocks;
};

} // namespace SF
