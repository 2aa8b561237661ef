/*
 * Checks that the start/stop function hands a graph block request on unchanged and returns the
 * manager's own answer. The recording manager notes each block id and mode it gets and knows block
 * 7 alone, so a result of 1 or 0 can only come from it. The block id is cut to 16 bits on the way,
 * and the call's parameter becomes the mode.
 */
#include "project/GraphBlockManagerAbs.h"
#include "specialfunctions/GraphFunctions.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class RecordingGraphBlockManager final : public GraphBlockManagerNull {
public:
    int32_t StartStopGraphBlock(std::uint16_t id, int32_t mode) override
    {
        requests.emplace_back(id, mode);
        return id == 7 ? 1 : 0;
    }
    std::vector<std::pair<std::uint16_t, int32_t>> requests;
};

TEST(GraphFunctions, StartStopGraphBlockPassesTheBlockIdAndTheParameter)
{
    RecordingGraphBlockManager blocks;
    const SF::StartStopGraphBlock function(&blocks);
    SF::Completion completion;
    const struct {
        std::uint32_t argument;
        std::int16_t parameter;
        int mode;
        std::int32_t result;
    } cases[] = {
        {0x00010007, -1, 1, 1}, // the operator toggles; only the low 16 bits name the block
        {7, 0, 2, 1},           // a script stops
        {7, 5, 2, 1},           // and starts
        {8, 1, 4, 0},           // no block 8
    };
    for (const auto& c : cases) {
        const SF::Argument first = SF::Argument::FromText(c.argument, {});
        const SF::Argument second;
        const SF::Call call{0x0C1B, first, second, nullptr, c.parameter, c.mode, &completion};
        EXPECT_EQ(function(call), c.result) << c.argument;
        // For 0x00010007 the manager must see block 7, as the upper half is masked off.
        EXPECT_EQ(blocks.requests.back(), std::make_pair(static_cast<std::uint16_t>(c.argument & 0xFFFF),
                                                         static_cast<int32_t>(c.parameter)));
    }
    const SF::Argument first = SF::Argument::FromText(7, {});
    const SF::Argument second;
    // Without a manager the function answers 0 instead of calling through the null pointer.
    EXPECT_EQ(SF::StartStopGraphBlock(nullptr)({0x0C1B, first, second, nullptr, -1, 1, &completion}), 0);
}

} // namespace
