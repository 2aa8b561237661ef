/*
 * Shows a trend graph's pop-up menu: a framed panel centred on the graph, with the list of curves
 * above a row of keys. The constructor builds everything once from the owner's data and the key
 * bits. A key's release goes through its GraphMenuAction to RunKey, which executes the special
 * function, tells the owner and repaints the menu. The owner is also told when the menu is
 * destroyed.
 */
#include "trends/GraphMenu.h"

#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "objects/core/ObjectAction.h"
#include "objects/pictures/PictureImages.h"
#include "objects/pictures/PictureObject.h"
#include "objects/periphery/TrendLegendView.h"
#include "objects/reading/CompositeRecord.h"
#include "objects/style/ObjectCanvas.h"
#include "objects/text/TextStyle.h"
#include "project/ControlDefaults.h"
#include "project/ProjectRoot.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"

#include <array>
#include <bit>
#include <string>

namespace {

// One pixel in the 16.16 fixed point of the kit's rectangles.
constexpr int32_t kPx = 0x10000;
constexpr int32_t kGapPx = 2;
constexpr uint32_t kKeyBackground = 0xFFC0C0C0;

struct KeyKind {
    std::uint16_t function;
    // Takes the place of the first function when the owner is a viewer. Only keys 1 and 2 have a
    // different one.
    std::uint16_t viewerFunction;
    bool onGraph; // the argument is the graph's object id, else the block id
    // The project's standard pictures of the key; the second, when there is one, shows while the
    // key's state value is not 0.
    std::uint16_t firstImage;
    std::uint16_t secondImage;
};

constexpr std::uint16_t kNoImage = PictureObject::kNoImage;

// Bit i of the key byte: the function of key i.
constexpr std::array<KeyKind, 7> kKeys = {{
    {0x0C1B, 0x0C1B, false, 14, 15},
    {0x0C0C, 0x0C18, false, 16, kNoImage},
    {0x0C14, 0x0C1A, false, 17, kNoImage},
    {0x0C0B, 0x0C0B, true, 18, kNoImage},
    {0x0C0A, 0x0C0A, true, 19, kNoImage},
    {0x0C1C, 0x0C1C, true, 20, kNoImage},
    {0x0C12, 0x0C12, true, 21, 22},
}};

// The project picture of a standard picture (none without a runner).
std::uint16_t StandardImage(std::uint16_t standard)
{
    // The mark for no picture is passed through, as it is not an index into the project's table.
    if (standard == kNoImage) {
        return kNoImage;
    }
    RunnerGUIImpl* runner = GetRunnerGUI();
    return runner != nullptr ? static_cast<std::uint16_t>(runner->GetProject().GetImageIdTableEntry(standard)) : 0;
}

ConfigAbs* RunnerConfiguration()
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    return runner != nullptr ? runner->GetProject().GetConfiguration() : nullptr;
}

// A key's release runs its special function through the menu.
class GraphMenuAction final : public ObjectAction {
public:
    // Function and argument are fixed when the key is made. The menu is held by reference and must
    // outlive the action.
    GraphMenuAction(GraphMenu& menu, std::uint16_t function, std::uint32_t argument)
        : m_menu(menu), m_function(function), m_argument(argument)
    {
    }
    bool Execute(intptr_t, intptr_t) override
    {
        m_menu.RunKey(m_function, m_argument);
        return true;
    }

private:
    GraphMenu& m_menu;
    std::uint16_t m_function;
    std::uint32_t m_argument;
};

} // namespace

// Called for the base constructor's argument, before the menu's own members exist, so it must not
// use them.
CGUIRect GraphMenu::MenuRect(const CGUIRect& graph)
{
    CGUIRect rect = graph;
    const int32_t width = graph.x2 - graph.x1;
    const int32_t height = graph.y2 - graph.y1;
    // A graph wider than the menu's full width gets it centred: 40 px more leave 20 px on each
    // side. A narrower graph is covered over its whole width, and the height follows the same
    // rule.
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

// The frame is given the address of m_common, and the background that of both. Members are built
// in the order of their declaration, so the class must declare these three in this order.
GraphMenu::GraphMenu(CGUICompositeObject* parent, const CGUIRect& graphRect, Owner owner, std::uint8_t buttons,
                     std::uint32_t colour, TagBinderAbs* binder, const ControlDefaults& controlStyle,
                     SF::SpecialFunctionsAbs* functions)
    : CGUICompositeObject(parent, MenuRect(graphRect)), m_owner(std::move(owner)), m_functions(functions),
      m_common(this, binder, false, false, false),
      m_frame(FrameStyleFactory::Create(&m_common, controlStyle, kFrameStyle, true)),
      m_background(std::make_unique<FrameStyleHolder>(&m_common, m_frame.get(), colour, kBackgroundSecondColour, false)),
      m_buttons(buttons), m_binder(binder)
{
    // Taps on the menu's own ground stay with the menu: they must not reach the graph below.
    NotHitTestable = 0;
    // 64 bits are needed for the percentages: a width of 400 px is 26214400 in fixed point, and 90
    // times that exceeds the 32-bit range. For a menu of 400 x 300 px the list spans 20 to 380
    // across and 15 to 195 down.
    const int64_t width = GetWidth();
    const int64_t height = GetHeight();
    const int32_t mx = static_cast<int32_t>(width * 5 / 100);
    const int32_t my = static_cast<int32_t>(height * 5 / 100);
    const CGUIRect list(mx, my, mx + static_cast<int32_t>(width * 90 / 100), my + static_cast<int32_t>(height * 60 / 100));
    TextStyle style;
    Rnd::FontRequest request;
    request.size = 12;
    style.fontId = LookUpRunnerFont(request);
    // Without a graph there is no list, but the keys keep their place below its rectangle.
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
    // Also keeps the division by the count below from dividing by zero.
    if (count == 0) {
        return;
    }
    const int32_t listWidth = list.x2 - list.x1;
    // The keys are square, and their side starts from the height left under the list: 300 - 195 -
    // 15 - 2 = 88 px in a menu 300 px high.
    int32_t side = GetHeight() - listBottom - marginY - kGapPx * kPx;
    int32_t row = count * side + (count - 1) * kGapPx * kPx;
    if (row > listWidth) {
        side = (listWidth + kGapPx * kPx) / count;
        row = count * side + (count - 1) * kGapPx * kPx;
    }
    // Centres the row under the list. Three keys of 88 px make a row of 268 px, which starts at 20
    // + 180 - 134 = 66 in a menu 400 px wide; the next keys follow at 156 and 246.
    int32_t left = list.x1 + listWidth / 2 - row / 2;
    const int32_t top = listBottom + 4 * kPx;
    for (std::size_t bit = 0; bit < 8; ++bit) {
        if ((m_buttons & (1u << bit)) == 0) {
            continue;
        }
        // Bit 7 has no entry in the table: when set, it is counted in the row and takes up a
        // place, but no key is made for it.
        if (bit < kKeys.size()) {
            const KeyKind& kind = kKeys[bit];
            const std::uint16_t function = m_owner.viewer ? kind.viewerFunction : kind.function;
            // A key meant for the graph falls back to the block id when the owner has no graph.
            const std::uint32_t argument =
                kind.onGraph && m_owner.graph != nullptr ? static_cast<std::uint32_t>(m_owner.graph->GetObjectId())
                                                         : m_owner.blockId;
            ObjectHeader header;
            // The header takes whole pixels, so the fraction is cut off here while the running
            // position keeps it.
            header.left = static_cast<std::int16_t>(left / kPx);
            header.top = static_cast<std::int16_t>(top / kPx);
            header.right = static_cast<std::int16_t>((left + side) / kPx);
            header.bottom = static_cast<std::int16_t>((top + side) / kPx);
            header.touchByte = 1;
            PictureObject::ImageButton button;
            button.firstImage = StandardImage(kind.firstImage);
            button.secondImage = StandardImage(kind.secondImage);
            // Keys 0 and 6 are the ones with a second picture in the table, so only they are given
            // a state to follow.
            button.state = bit == 0 ? m_owner.recordingState : bit == 6 ? m_owner.autoScrollState : nullptr;
            button.stretch = true;
            button.background = kKeyBackground;
            PictureObject* key = PictureObject::LoadImages(this, m_binder, header, -1, button, DefaultPictureImages(),
                                                           RunnerConfiguration());
            key->SetReleaseAction(std::make_unique<GraphMenuAction>(*this, function, argument));
            ++m_buttonCount;
        }
        left += side + kGapPx * kPx;
    }
}

// The owner is told even when there is no function object. Its callback must leave the menu alive,
// because the menu is still used afterwards.
void GraphMenu::RunKey(std::uint16_t function, std::uint32_t argument)
{
    if (m_functions != nullptr) {
        m_functions->Execute(function, SF::Argument::FromText(argument, {}), SF::Argument(), nullptr, 1, -1);
    }
    if (m_owner.acted) {
        m_owner.acted();
    }
    // The function may have changed a state that selects a key's second picture.
    Invalidate();
}

bool GraphMenu::DoDraw()
{
    if (GetDrawRenderer() == nullptr) {
        return false;
    }
    KitCanvas canvas;
    // The background goes first, so that the frame is drawn over it.
    m_background->Draw(canvas);
    m_frame->Draw(canvas);
    return true;
}
