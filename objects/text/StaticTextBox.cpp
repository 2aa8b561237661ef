/*
 * Builds a box from a frame painter and a text holder, and draws the text first with the frame
 * over it. Screen events reach the common member, which turns them into a refresh of the holder,
 * so a text from a list or a tag is read again when the screen becomes active. The factory and the
 * public constructor both end in the private constructor, which creates the parts.
 */
#include "objects/text/StaticTextBox.h"

#include "objects/core/ScreenServices.h"
#include "objects/style/FrameStyles.h"
#include "objects/text/TextHolder.h"
#include "project/ControlDefaults.h"

namespace {

constexpr uint8_t kStaticTextBoxFrameStyle = 5;

} // namespace

void StaticTextBox::BoxCommon::RunHelperIfVisible(intptr_t, intptr_t)
{
    // The common member is built before the holder, so an event may find no holder yet.
    if (m_box.m_holder) {
        m_box.m_holder->Refresh();
    }
}

std::unique_ptr<StaticTextBox> StaticTextBox::StaticTextBoxFromRecord(TagBinderAbs* container, const CGUIRect& area,
                                                                      const TextStyle& style,
                                                                      const ControlDefaults& controlStyle)
{
    return std::unique_ptr<StaticTextBox>(new StaticTextBox(nullptr, container, area, style, controlStyle));
}

StaticTextBox::StaticTextBox(CGUICompositeObject* parent, TagBinderAbs* container, const TextStyle& style, int32_t x,
                             int32_t y, int32_t width, int32_t height, const ControlDefaults& controlStyle)
    : StaticTextBox(parent, container, CGUIRect::FromSize(x, y, width, height), style, controlStyle)
{
}

StaticTextBox::StaticTextBox(CGUICompositeObject* parent, TagBinderAbs* container, const CGUIRect& area,
                             const TextStyle& style, const ControlDefaults& controlStyle)
    : CGUIObject(parent, CGUIRect(0, 0, 0, 0)), m_common(*this, container), m_style(style)
{
    NotHitTestable = 1;
    SetObjectRect(*this, area);
    CreateParts(controlStyle);
}

StaticTextBox::~StaticTextBox()
{
    m_frame.reset();
    m_holder.reset();
}

void StaticTextBox::CreateParts(const ControlDefaults& controlStyle)
{
    // The frame comes first: for a list or tag style the holder's constructor already makes the
    // text object and asks the frame for its border width.
    m_frame = FrameStyleFactory::Create(&m_common, controlStyle, kStaticTextBoxFrameStyle, true);
    m_holder = std::make_unique<TextHolder>(&m_common, m_frame.get(), m_style, false);
}

bool StaticTextBox::DoDraw()
{
    if (!ScreenServicesSlot::Get().FullScreenCheck(*this) || Width <= 0 || Height <= 0) {
        return false;
    }
    KitCanvas canvas;
    m_holder->Draw(canvas);
    if (m_frame) {
        m_frame->Draw(canvas);
    }
    return true;
}

void StaticTextBox::SetText(const std::string& text) { m_holder->SetText(text); }

// With false the text is also built from the style, as the first draw would do.
void StaticTextBox::CreateTextPart() { m_holder->EnsureTextPart(false); }
