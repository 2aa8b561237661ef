#include "trends/GraphMenu.h"

#include "gui/SpecialFunctionsAbs.h"
#include "objects/periphery/TrendLegendView.h"
#include "objects/reading/CompositeRecord.h"
#include "objects/text/TextStyle.h"
#include "platform/kit/EcString.h"
#include "project/ControlDefaults.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"

#include <array>
#include <bit>
#include <string>

namespace {

constexpr int32_t kPx = 0x10000;
constexpr int32_t kGapPx = 2;
constexpr uint32_t kFrameColour = 0xFFC0C0C0;
constexpr uint32_t kKeyColour = 0xFFE8ECF4;
constexpr uint32_t kKeyOnColour = 0xFF3C5A96;

struct KeyKind {
    std::uint16_t function;
    std::uint16_t viewerFunction;
    bool onGraph; // the argument is the graph's object id, else the block id
    const char* caption;
};

// Bit i of the key byte: the function of key i.
constexpr std::array<KeyKind, 7> kKeys = {{
    {0x0C1B, 0x0C1B, false, "Rec"},
    {0x0C0C, 0x0C18, false, "File"},
    {0x0C14, 0x0C1A, false, "Clear"},
    {0x0C0B, 0x0C0B, true, "|<"},
    {0x0C0A, 0x0C0A, true, ">|"},
    {0x0C1C, 0x0C1C, true, "Auto"},
    {0x0C12, 0x0C12, true, "Scroll"},
}};

} // namespace

class GraphMenu::Key final : public CGUIObject {
public:
    Key(GraphMenu& menu, const CGUIRect& rect, std::uint16_t function, std::uint32_t argument, const char* caption,
        std::function<bool()> on)
        : CGUIObject(&menu, rect), m_menu(menu), m_function(function), m_argument(argument), m_caption(caption),
          m_on(std::move(on))
    {
        NotHitTestable = 0;
    }
    bool DoDraw() override
    {
        Rnd::DrawRenderer* draw = GetDrawRenderer();
        if (draw == nullptr) {
            return false;
        }
        const CGUIRect r = GetAbsRect();
        const bool on = m_on && m_on();
        draw->FillRect(r.x1, r.y1, r.x2, r.y2, on ? kKeyOnColour : kKeyColour);
        draw->DrawRectFrame(r.x1, r.y1, r.x2, r.y2, 0xFF404040, kPx);
        Rnd::FontRequest request;
        request.size = 11;
        const uint32_t font = LookUpRunnerFont(request);
        const EcString text = ToEcString(m_caption);
        const int32_t width = draw->GetTextWidth(font, text);
        draw->DrawText(text, (r.x1 + r.x2 - width) / 2, (r.y1 + r.y2) / 2 - 7 * kPx, font,
                       on ? 0xFFFFFFFF : 0xFF202020);
        return true;
    }
    bool DoClick(int32_t, int32_t) override
    {
        m_menu.RunKey(m_function, m_argument);
        return true;
    }

private:
    GraphMenu& m_menu;
    std::uint16_t m_function;
    std::uint32_t m_argument;
    std::string m_caption;
    std::function<bool()> m_on;
};

CGUIRect GraphMenu::MenuRect(const CGUIRect& graph)
{
    CGUIRect rect = graph;
    const int32_t width = graph.x2 - graph.x1;
    const int32_t height = graph.y2 - graph.y1;
    if (width > kWidthPx * kPx) {
        rect.x1 = graph.x1 + (width - kWidthPx * kPx) / 2;
        rect.x2 = rect.x1 + kWidthPx * kPx;
    }
    if (height > kHeightPx * kPx) {
        rect.y1 = graph.y1 + (height - kHeightPx * kPx) / 2;
        rect.y2 = rect.y1 + kHeightPx * kPx;
    }
    return rect;
}

GraphMenu::GraphMenu(CGUICompositeObject* parent, const CGUIRect& graphRect, Owner owner, std::uint8_t buttons,
                     std::uint32_t colour, TagBinderAbs* binder, const ControlDefaults& controlStyle,
                     SF::SpecialFunctionsAbs* functions)
    : CGUICompositeObject(parent, MenuRect(graphRect)), m_owner(std::move(owner)), m_functions(functions),
      m_colour(colour), m_buttons(buttons)
{
    NotHitTestable = 0;
    const int64_t width = GetWidth();
    const int64_t height = GetHeight();
    const int32_t mx = static_cast<int32_t>(width * 5 / 100);
    const int32_t my = static_cast<int32_t>(height * 5 / 100);
    const CGUIRect list(mx, my, mx + static_cast<int32_t>(width * 90 / 100), my + static_cast<int32_t>(height * 60 / 100));
    TextStyle style;
    Rnd::FontRequest request;
    request.size = 12;
    style.fontId = LookUpRunnerFont(request);
    if (m_owner.graph != nullptr) {
        new TrendLegendView(this, binder, controlStyle, m_owner.graph, list, style, -1, false);
    }
    CreateKeys(list.y2, my, list);
}

GraphMenu::~GraphMenu()
{
    if (m_owner.gone) {
        m_owner.gone();
    }
}

void GraphMenu::CreateKeys(int32_t listBottom, int32_t marginY, const CGUIRect& list)
{
    const int count = std::popcount(m_buttons);
    if (count == 0) {
        return;
    }
    const int32_t listWidth = list.x2 - list.x1;
    int32_t side = GetHeight() - listBottom - marginY - kGapPx * kPx;
    int32_t row = count * side + (count - 1) * kGapPx * kPx;
    if (row > listWidth) {
        side = (listWidth + kGapPx * kPx) / count;
        row = count * side + (count - 1) * kGapPx * kPx;
    }
    int32_t left = list.x1 + listWidth / 2 - row / 2;
    const int32_t top = listBottom + 4 * kPx;
    for (std::size_t bit = 0; bit < 8; ++bit) {
        if ((m_buttons & (1u << bit)) == 0) {
            continue;
        }
        if (bit < kKeys.size()) {
            const KeyKind& kind = kKeys[bit];
            const std::uint16_t function = m_owner.viewer ? kind.viewerFunction : kind.function;
            const std::uint32_t argument =
                kind.onGraph && m_owner.graph != nullptr ? static_cast<std::uint32_t>(m_owner.graph->GetObjectId())
                                                         : m_owner.blockId;
            std::function<bool()> on = bit == 0 ? m_owner.recording : bit == 6 ? m_owner.autoScroll : nullptr;
            new Key(*this, CGUIRect(left, top, left + side, top + side), function, argument, kind.caption, on);
            ++m_buttonCount;
        }
        left += side + kGapPx * kPx;
    }
}

void GraphMenu::RunKey(std::uint16_t function, std::uint32_t argument)
{
    if (m_functions != nullptr) {
        m_functions->Execute(function, SF::Argument::FromText(argument, {}), SF::Argument(), nullptr, 1, -1);
    }
    if (m_owner.acted) {
        m_owner.acted();
    }
    Invalidate();
}

bool GraphMenu::DoDraw()
{
    Rnd::DrawRenderer* draw = GetDrawRenderer();
    if (draw == nullptr) {
        return false;
    }
    const CGUIRect r = GetAbsRect();
    draw->FillRect(r.x1, r.y1, r.x2, r.y2, m_colour);
    draw->DrawRectFrame(r.x1, r.y1, r.x2, r.y2, kFrameColour, 2 * kPx);
    return true;
}
