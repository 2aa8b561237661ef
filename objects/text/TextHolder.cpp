/*
 * Turns a text style into a drawn text and keeps it current. EnsureTextPart makes the text object
 * once, ApplyStyle gives it font, rotation and alignment, and BuildText fetches the text from the
 * source the style names. For a list or a tag, the holder registers with the owner's tag binder as
 * an observer, and a change comes back through Refresh, which rereads the text and invalidates the
 * owner. SetText puts a text of its own in place of the source, which a later ApplyStyle keeps and
 * BuildText drops. Every bind has to be undone while the text object and the binder still exist.
 */
#include "objects/text/TextHolder.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/core/ScreenServices.h"
#include "objects/core/TagBinderAbs.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "objects/text/TextObject.h"
#include "platform/kit/CGUIObject.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

namespace {

constexpr uint8_t kTextHolderPressedAlpha = 160;

} // namespace

TextHolder::TextHolder(ScreenObjectCommon* owner, FrameStylePainter* frame, const TextStyle& style, bool editable)
    : BoundItem(owner, false), m_frame(frame), m_style(style), m_editable(editable)
{
    // A text from the text table has no tag to observe, so its object can wait for the first draw.
    if (m_style.source == TextStyle::FromTextList || m_style.source == TextStyle::FromTag) {
        EnsureTextPart(false);
    }
}

TextHolder::~TextHolder()
{
    if (m_text) {
        // Unbinding comes before the reset because UnbindTagSource asks the text object which tag
        // it holds.
        UnbindTextList();
        UnbindTagSource();
        m_text.reset();
    }
}

// fromSetText true means that the caller supplies the text right afterwards, so only font,
// rotation and alignment are applied. With false the text is built here too.
void TextHolder::EnsureTextPart(bool fromSetText)
{
    if (m_text) {
        return;
    }
    ScreenObjectCommon* owner = GetOwner();
    CGUIObject* parent = owner == nullptr ? nullptr : owner->GetOwner();
    const int32_t frame = m_frame == nullptr ? 0 : m_frame->GetBorderWidth();
    if (m_editable) {
        m_text = std::make_unique<EditableTextObject>(parent, std::string(), nullptr, 0, 0, frame);
    } else {
        auto text = std::make_unique<TextObject>(parent, std::string(), nullptr, 0, 0, frame);
        text->Init(parent, std::string(), 0, 0, frame);
        m_text = std::move(text);
    }
    ApplyStyle(m_style, fromSetText);
}

void TextHolder::EnsureAndPrepare()
{
    EnsureTextPart(false);
    m_text->PrepareViaRenderer();
}

// Before the text object exists only the style is stored; EnsureTextPart applies it on creation.
void TextHolder::ApplyStyle(const TextStyle& style, bool fromSetText)
{
    m_style = style;
    if (!m_text) {
        return;
    }
    m_text->SetRotation(m_style.RotationDegrees());
    m_text->LoadFont(m_style.fontId);
    m_text->SetAlignment(m_style.VerticalAlignment(), m_style.HorizontalAlignment());
    if (fromSetText) {
        return;
    }
    // A text given through SetText survives a change of style; otherwise the text is built from
    // the new style's source.
    if (m_ownTextSet) {
        m_text->SetText(m_ownText);
    } else {
        BuildText();
    }
    // Asked again after the text is in place, since a plain text accepts single line only when it
    // has no line feed.
    ApplySingleLine();
}

void TextHolder::ApplySingleLine() { m_text->SetSingleLine(!m_style.Has(TextStyle::kWordWrap)); }

void TextHolder::BuildText()
{
    // True keeps EnsureTextPart from building the text itself, which would bind the source twice.
    EnsureTextPart(true);
    m_ownTextSet = false;
    m_ownText.clear();
    ApplySingleLine();
    // The same textId field is a list index, a tag id or an id in the text table, depending on the
    // source.
    switch (m_style.source) {
    case TextStyle::FromTextList: BindTextList(); break;
    case TextStyle::FromTag: BindTagSource(); break;
    default: m_text->SetText(RunnerTextsSlot::Get().GetText(static_cast<int32_t>(m_style.textId))); break;
    }
}

const ItemTextList* TextHolder::FindTextList(uint32_t index) const
{
    const ScreenObjectCommon* owner = GetOwner();
    const auto* screen = owner == nullptr ? nullptr : dynamic_cast<const SubscribedControl*>(owner->GetTagBinder());
    if (screen == nullptr || index >= screen->TextListCount()) {
        return nullptr;
    }
    return &screen->GetTextList(index);
}

std::vector<TagValue*> TextHolder::TagsOf(const ItemTextList& list)
{
    // Binding and unbinding both walk this result, so a value without a tag is skipped in both.
    std::vector<TagValue*> tags;
    for (const ItemTextList::Value& value : list.Values()) {
        if (value != nullptr && value->GetValue() != nullptr) {
            tags.push_back(value->GetValue());
        }
    }
    return tags;
}

void TextHolder::BindTextList()
{
    // m_style may already name another list here, so the old one is found through m_boundList and
    // not through the style.
    UnbindTextList();
    const ItemTextList* list = FindTextList(m_style.textId);
    m_text->SetTextSource(list);
    TagBinderAbs* binder = GetOwner() == nullptr ? nullptr : GetOwner()->GetTagBinder();
    if (list != nullptr && binder != nullptr) {
        for (TagValue* tag : TagsOf(*list)) {
            binder->AddTagObserver(tag, this);
        }
    }
    // Set even when no list was found; UnbindTextList then finds none either and only resets the
    // index. Index 0 is a valid list, so -1 stands for none.
    m_boundList = m_style.textId;
}

void TextHolder::UnbindTextList()
{
    if (m_boundList < 0) {
        return;
    }
    const ItemTextList* list = FindTextList(static_cast<uint32_t>(m_boundList));
    TagBinderAbs* binder = GetOwner() == nullptr ? nullptr : GetOwner()->GetTagBinder();
    if (list != nullptr && binder != nullptr) {
        for (TagValue* tag : TagsOf(*list)) {
            binder->RemoveTagObserver(tag, this);
        }
    }
    m_boundList = -1;
}

void TextHolder::BindTagSource()
{
    // Has to run before SetTagValue, because the old tag is known only from the text object.
    UnbindTagSource();
    TagValue* tag = TagRegistry::Instance().Find(m_style.textId);
    // Without the tag the text stays empty rather than showing an earlier value.
    if (tag == nullptr) {
        m_text->SetTagValue(nullptr);
        m_text->SetText(std::string());
        return;
    }
    m_text->SetTagValue(tag);
    if (TagBinderAbs* binder = GetOwner() == nullptr ? nullptr : GetOwner()->GetTagBinder()) {
        binder->AddTagObserver(tag, this);
    }
}

void TextHolder::UnbindTagSource()
{
    TagValue* tag = m_text->GetTagValue();
    TagBinderAbs* binder = GetOwner() == nullptr ? nullptr : GetOwner()->GetTagBinder();
    if (tag != nullptr && binder != nullptr) {
        binder->RemoveTagObserver(tag, this);
    }
}

void TextHolder::SetText(const std::string& text)
{
    // The flag is tested as well as the text: a first SetText with an empty string equals the
    // initial m_ownText but must still replace the style's text.
    if (m_ownTextSet && text == m_ownText) {
        return;
    }
    EnsureTextPart(true);
    m_ownTextSet = true;
    m_ownText = text;
    m_text->SetText(m_ownText);
}

// Empty until the text object exists, even when the style names a text in the table.
std::string TextHolder::GetText() const { return m_text ? FromEcString(m_text->GetKitText()) : std::string(); }

// Judged by the style alone: a list or tag counts as text even while its value is empty, and a
// text set through SetText is not considered.
bool TextHolder::HasText() const
{
    if (m_style.source != TextStyle::FromTextId) {
        return true;
    }
    return !RunnerTextsSlot::Get().GetText(static_cast<int32_t>(m_style.textId)).empty();
}

bool TextHolder::Refresh()
{
    if (!m_text) {
        return false;
    }
    // A text from the table falls through to false, as it has no live value to reread.
    if (m_style.source == TextStyle::FromTextList && m_boundList >= 0) {
        m_text->RefreshFromSource();
    } else if (m_style.source == TextStyle::FromTag) {
        m_text->RefreshFromTag();
    } else {
        return false;
    }
    InvalidateOwner();
    return true;
}

void TextHolder::InvalidateOwner() const
{
    if (GetOwner() != nullptr && GetOwner()->GetOwner() != nullptr) {
        GetOwner()->GetOwner()->Invalidate();
    }
}

bool TextHolder::Draw(ObjectCanvas& canvas)
{
    EnsureTextPart(false);
    const ScreenObjectCommon* owner = GetOwner();
    CGUIObject* kit = owner == nullptr ? nullptr : owner->GetOwner();
    if (kit == nullptr) {
        return false;
    }
    const int32_t frame = m_frame == nullptr ? 0 : m_frame->GetBorderWidth();
    const CGUIRect abs = kit->GetAbsRect();
    const CGUIRect inner(abs.x1 + frame, abs.y1 + frame, abs.x2 - frame, abs.y2 - frame);
    // The alpha is saved after the last early return and put back at the end, so the pressed look
    // lasts for this draw only. It is changed before both ApplyAlpha calls, for background and
    // text alike.
    const uint8_t alpha = GetAlpha();
    if (frame == 0 && IsPressedLook()) {
        SetAlpha(kTextHolderPressedAlpha);
    }
    const bool phaseOn = ScreenServicesSlot::Get().GetBlinkSet().IsPhaseOn();
    const bool transparent = m_style.IsTransparent();
    if (!transparent) {
        uint32_t colour = m_style.backgroundColour;
        // The colour of the object's state wins over the blink colour.
        if (owner->IsStateKind1()) {
            colour = static_cast<uint32_t>(owner->CurrentStateValue());
        } else if (phaseOn && m_style.Has(TextStyle::kBackgroundBlinks)) {
            colour = m_style.blinkBackgroundColour;
        }
        FillRectangle(canvas, inner, ApplyAlpha(colour));
    }
    // In the blink phase a text on a transparent style is not drawn at all, while on a filled one
    // it is drawn in the style's background colour.
    const bool textBlinksAway = phaseOn && m_style.Has(TextStyle::kTextBlinks);
    if (!(textBlinksAway && transparent)) {
        const uint32_t colour = ApplyAlpha(textBlinksAway ? m_style.backgroundColour : m_style.textColour);
        m_text->SetTextColours(colour, colour, colour, colour);
        // Recomputed at each draw from the owner's present size, so margins in percent follow a
        // resized object.
        TextObject::ApplyStyleMargins(m_text.get(), CGUIRect::FromSize(kit->XPos, kit->YPos, kit->Width, kit->Height),
                                      m_style, frame, 0, 0, 0, 0);
        m_text->Draw();
    }
    SetAlpha(alpha);
    return true;
}

void TextHolder::OnPageShown()
{
    const ScreenObjectCommon* owner = GetOwner();
    // Adds the owner's kit object, not the holder, to the same blink set whose phase Draw reads.
    if (m_style.Blinks() && owner != nullptr && owner->GetOwner() != nullptr) {
        ScreenServicesSlot::Get().GetBlinkSet().Add(owner->GetOwner());
    }
}

void TextHolder::ReserveRight(int32_t width)
{
    if (m_text) {
        m_text->ReserveRight(width);
    }
}

bool TextHolder::SetCursor(int32_t index, int32_t line)
{
    if (!m_text) {
        return false;
    }
    m_text->SetCursor(index, line);
    return true;
}

void TextHolder::ShowCursor(bool visible)
{
    if (m_text) {
        m_text->ShowCursor(visible);
    }
}

bool TextHolder::PlaceCursorAt(int32_t x, int32_t y, int32_t& index, int32_t& line)
{
    const ScreenObjectCommon* owner = GetOwner();
    if (!m_text || owner == nullptr || owner->GetOwner() == nullptr) {
        return false;
    }
    index = 0;
    line = 0;
    const CGUIRect abs = owner->GetOwner()->GetAbsRect();
    // The text expects a point relative to the parent: x at 100 pixels with the object at 40
    // becomes 60. If the text cannot map points, the cursor stays and the result is still true.
    if (m_text->PositionAtPoint(x - abs.x1, y - abs.y1, index, line)) {
        m_text->SetCursor(index, line);
    }
    return true;
}
