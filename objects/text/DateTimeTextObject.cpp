/*
 * Shows the time as text in a screen object that is registered with a clock model while its screen
 * is active. Activation enters the common member in the clock's set and calls the helper;
 * deactivation and destruction take it out. DateTimeTextHelper formats the time by its pattern and
 * passes it to SetText, which invalidates the object only when the text has changed.
 */
#include "objects/text/DateTimeTextObject.h"

#include "objects/core/TagBinderAbs.h"
#include "objects/style/FrameStyles.h"
#include "objects/text/TextHolder.h"
#include "project/ControlDefaults.h"

DateTimeTextObject::ClockCommon::ClockCommon(CGUIObject* owner, TagBinderAbs* binder, KTN::Utility::DateTimeClockModel* clock)
    : ScreenObjectCommonTagRef(owner, binder, nullptr, false, false, false), m_clock(clock)
{
}

DateTimeTextObject::ClockCommon::~ClockCommon()
{
    // A screen that is dropped without being deactivated first must not leave the object in the
    // clock's displays.
    if (m_clock != nullptr) {
        m_clock->EraseFromFirstSet(this);
    }
}

void DateTimeTextObject::ClockCommon::OnScreenActivating()
{
    if (m_clock != nullptr) {
        m_clock->InsertIntoFirstSet(this);
    }
    // The text made while the screen was read stayed empty (the screen was hidden then), and a
    // kept screen shown again would wait up to a second with the time it was left at.
    CallHelper();
}

void DateTimeTextObject::ClockCommon::OnScreenDeactivated()
{
    if (m_clock != nullptr) {
        m_clock->EraseFromFirstSet(this);
    }
}

DateTimeTextObject::DateTimeTextObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                       const ObjectHeader& header, const ControlDefaults& controlStyle,
                                       KTN::Utility::DateTimeClockModel* clock)
    : CGUIObject(parent, CGUIRect(0, 0, 0, 0)), m_common(this, tagBinder, clock)
{
    NotHitTestable = 1;
    SetObjectRect(*this, header.Rect());
    // The frame painter points back to m_common, which therefore has to be constructed before this
    // call; the last argument switches the frame's pressed look off.
    m_common.SetFramePainter(FrameStyleFactory::Create(&m_common, controlStyle, header.frameStyle, true));
}

DateTimeTextObject::~DateTimeTextObject() = default;

bool DateTimeTextObject::DrawDecorations()
{
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}

bool DateTimeTextObject::DoDraw()
{
    KitCanvas canvas;
    return m_common.Draw(canvas);
}

void DateTimeTextObject::SetText(uint32_t page, const std::string& text)
{
    auto* item = dynamic_cast<TextHolder*>(m_common.LastItemOfPage(page));
    // A page whose last item is no text item gives null, and the call is dropped without a sign to
    // the caller. Equal text also returns here, which spares a redraw.
    if (item == nullptr || item->GetText() == text) {
        return;
    }
    item->SetText(text);
    Invalidate();
}

DateTimeTextHelper::DateTimeTextHelper(DateTimeTextObject& object, std::string pattern,
                                       const KTN::Utility::DateTime* clock)
    : m_object(object), m_pattern(std::move(pattern)), m_clock(clock)
{
    // Makes the first text at once, unless the object or its container is hidden.
    Execute(0, 0);
}

bool DateTimeTextHelper::Execute(intptr_t, intptr_t)
{
    // The tag binder counts as the container only if it is also a kit object; otherwise the
    // object's own flag decides alone.
    const auto* container = dynamic_cast<const CGUIObject*>(m_object.Common().GetTagBinder());
    if (m_object.Invisible || (container != nullptr && container->Invisible)) {
        return false;
    }
    std::string text;
    if (m_clock != nullptr) {
        m_clock->FormatByPattern(text, m_pattern, false);
    } else {
        KTN::Utility::DateTime().FormatByPattern(text, m_pattern, false);
    }
    m_object.SetText(0, text);
    return true;
}
