#pragma once
// Buttons that show a trend graph's window start, window end or newest-sample time (special
// functions 3072, 3073, 3074) are linked to the graph whose object id is their first argument;
// the auto-scroll key's button (3090) shows the graph's auto-scroll state; a button read before
// its graph waits until the graph is made on the same screen. The trend
// subsystem implements it; every screen change forgets the graphs and the waiting buttons.
// GUI thread only.

#include <cstdint>
#include <memory>

class PictureObject;
class TagValue;

class TrendButtonLinksAbs {
public:
    static constexpr std::uint16_t kWindowStart = 3072;
    static constexpr std::uint16_t kWindowEnd = 3073;
    static constexpr std::uint16_t kRulerTime = 3074;
    // The auto-scroll key, whose button shows whether the graph follows new samples.
    static constexpr std::uint16_t kAutoScroll = 3090;

    virtual ~TrendButtonLinksAbs() = default;
    // The parameter is the id of the time format's text in the project's name table.
    virtual void LinkButton(std::uint32_t graphKey, PictureObject& button, std::uint32_t parameter,
                            std::uint16_t functionId) = 0;
    virtual void Clear() = 0;
    // The auto-scroll state (1 or 0) of the graph with the key, shared by the graph and its
    // buttons; made when first asked for, also before the graph. Null: no state to show.
    virtual std::shared_ptr<TagValue> AutoScrollValue(std::uint32_t graphKey)
    {
        (void)graphKey;
        return nullptr;
    }
};
