#pragma once
// The menu a single tap opens over a trend graph: the graph's curves (to switch them on and off)
// and a row of up to seven picture keys, showing the project's standard pictures, that run the
// graph's special functions (recording on and off, archive file, clear, oldest, newest,
// auto-scale, auto-scroll). A kit composite laid over the
// graph on the graph's own parent; the graph closes it. GUI thread only.

#include "objects/core/ScreenObjectCommon.h"
#include "objects/periphery/TrendGraphAbs.h"
#include "objects/style/FrameStyleHolder.h"
#include "objects/style/FrameStyles.h"
#include "platform/kit/CGUICompositeObject.h"

#include <cstdint>
#include <functional>
#include <memory>

class TagBinderAbs;
class TagValue;
struct ControlDefaults;
namespace SF {
class SpecialFunctionsAbs;
}

class GraphMenu final : public CGUICompositeObject {
public:
    // What the menu needs of its graph.
    struct Owner {
        TrendGraphAbs* graph = nullptr;
        std::uint16_t blockId = 0;
        bool viewer = false;
        // The block's running state and the graph's auto-scroll value: the first and the last key
        // show their second picture while it is not 0. Either may be null.
        TagValue* recordingState = nullptr;
        TagValue* autoScrollState = nullptr;
        // Called after a key ran, and when the menu goes.
        std::function<void()> acted;
        std::function<void()> gone;
    };

    static constexpr int32_t kWidthPx = 300;
    static constexpr int32_t kHeightPx = 180;
    // The project's frame style of the menu, and the second colour of its background.
    static constexpr std::uint8_t kFrameStyle = 2;
    static constexpr std::uint32_t kBackgroundSecondColour = 0xFFC0C0C0;

    // The graph's absolute rectangle; the menu keeps at most 300 x 180 px of it, centred.
    static CGUIRect MenuRect(const CGUIRect& graph);

    GraphMenu(CGUICompositeObject* parent, const CGUIRect& graphRect, Owner owner, std::uint8_t buttons,
              std::uint32_t colour, TagBinderAbs* binder, const ControlDefaults& controlStyle,
              SF::SpecialFunctionsAbs* functions);
    ~GraphMenu() override;

    bool DoDraw() override;
    std::size_t GetButtonCount() const { return m_buttonCount; }
    const FrameStylePainter& GetFrame() const { return *m_frame; }
    // Runs key i of the row (tests and the keys themselves).
    void RunKey(std::uint16_t function, std::uint32_t argument);

private:
    void CreateKeys(int32_t listBottom, int32_t marginY, const CGUIRect& list);

    Owner m_owner;
    SF::SpecialFunctionsAbs* m_functions;
    // The menu's own screen-object part: what its frame and background paint for.
    ScreenObjectCommon m_common;
    std::unique_ptr<FrameStylePainter> m_frame;
    std::unique_ptr<FrameStyleHolder> m_background;
    std::uint8_t m_buttons;
    TagBinderAbs* m_binder;
    std::size_t m_buttonCount = 0;
};
