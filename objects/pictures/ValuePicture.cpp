/*
 * Shows a tag's value as text on a page chosen by its limits: page 0 above the high limit, 1
 * within range, 2 below the low limit. ValueImageFactory picks the picture class by the tag's type
 * code, and ValuePictureOf compares in its Cmp type. Changes arrive through OnRefresh, and the
 * helper runs Evaluate, which sets page and text. Input pictures only update their text.
 * ValueImageExtra is the release action of both kinds, opening the keyboard or closing it again.
 */
#include "objects/pictures/ValuePicture.h"

#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "tags/TagValue.h"

#include <cmath>
#include <type_traits>

namespace {

// Calls fn with the numeric value behind tag in its own type; false for other values.
template <class T, class Fn>
bool ValueAsTyped(TagValue& tag, Fn& fn)
{
    // The type code alone does not settle the class: if the cast fails, fn is not called and the
    // result is false.
    auto* typed = dynamic_cast<NumericValueBase<T>*>(&tag);
    if (typed == nullptr) {
        return false;
    }
    fn(*typed);
    return true;
}

// Turns the runtime type code into a static type. fn is instantiated for all ten numeric types, so
// it must be generic. For a bool or any other code it is not called, so callers need a usable
// result set beforehand.
template <class Fn>
bool VisitNumericValue(TagValue& tag, Fn&& fn)
{
    switch (tag.GetTypeCode()) {
    case TagTypeInt8: return ValueAsTyped<int8_t>(tag, fn);
    case TagTypeInt16: return ValueAsTyped<int16_t>(tag, fn);
    case TagTypeInt32: return ValueAsTyped<int32_t>(tag, fn);
    case TagTypeInt64: return ValueAsTyped<int64_t>(tag, fn);
    case TagTypeUInt8: return ValueAsTyped<uint8_t>(tag, fn);
    case TagTypeUInt16: return ValueAsTyped<uint16_t>(tag, fn);
    case TagTypeUInt32: return ValueAsTyped<uint32_t>(tag, fn);
    case TagTypeUInt64: return ValueAsTyped<uint64_t>(tag, fn);
    case TagTypeFloat: return ValueAsTyped<float>(tag, fn);
    case TagTypeDouble: return ValueAsTyped<double>(tag, fn);
    default: return false;
    }
}

TagValue* ValueTagOf(DisplayableValue* tagRef)
{
    return tagRef != nullptr ? tagRef->GetValue() : nullptr;
}

} // namespace

ValuePicture::ValuePicture(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                           DisplayableValue* tagRef)
    : ImageObject(parent, tagBinder, header, tagRef), m_valueTag(ValueTagOf(tagRef))
{
}

void ValuePicture::Evaluate()
{
    DisplayableValue* tagRef = Common().GetTagRef();
    // Page 1 also serves a missing or non-numeric value, for which there are no limits to compare.
    uint32_t page = 1;
    if (ValueTagOf(tagRef) != nullptr && m_valueTag != nullptr && m_valueTag->IsNumeric()) {
        page = PageOfValue(*m_valueTag);
    }
    const std::string text = tagRef != nullptr ? tagRef->GetLabeledText() : std::string();
    // Pages count from 0, so a picture with two pages has no page 2: a value below the low limit
    // leaves the current page up and changes only its text.
    if (page >= Common().PageCount()) {
        // No page for this range: the page shown stays, but its text must still follow the
        // value, or it would show a value the tag no longer has.
        SetPageText(Common().CurrentPage(), text);
        return;
    }
    Common().ShowPage(page);
    SetPageText(page, text);
}

void ValuePicture::OnScreenActivating()
{
    // The page text is written by Evaluate, which the helper runs. A stale format therefore needs
    // a helper run even when the tag has not changed.
    if (Common().IsFormatStale()) {
        Common().RunHelperIfVisible(0, 0);
    }
}

template <class Cmp>
ValuePictureOf<Cmp>::ValuePictureOf(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                                    DisplayableValue* tagRef)
    : ValuePicture(parent, tagBinder, header, tagRef)
{
    if (ValueTag() == nullptr) {
        return;
    }
    VisitNumericValue(*ValueTag(), [this](auto& typed) {
        using Typed = std::remove_reference_t<decltype(typed)>;
        const auto& limits = typed.GetLimits();
        // The order matters: OnRefresh reads index 0 as the high limit and index 1 as the low one.
        const int slots[4] = {Typed::SlotHighLimit, Typed::SlotLowLimit, Typed::SlotMaximum, Typed::SlotMinimum};
        for (int i = 0; i < 4; ++i) {
            const auto& limit = limits[static_cast<std::size_t>(slots[i])];
            // Only limits that are tags with a link are bound; a constant limit cannot change by
            // itself and needs no refresh.
            if (limit.isTag && limit.linked != nullptr) {
                m_limitTags[i] = Common().BindTag(limit.linked);
            }
        }
    });
}

// Returns the pointers that BindTag gave the constructor. This runs before the base destructors,
// so Common() can still be used.
template <class Cmp>
ValuePictureOf<Cmp>::~ValuePictureOf()
{
    for (TagValue* tag : m_limitTags) {
        Common().UnbindTag(tag);
    }
}

template <class Cmp>
void ValuePictureOf<Cmp>::OnRefresh(DataModel::DataAbs* changed)
{
    Common().RefreshAsTagRef(changed);
    const TagValue* high = m_limitTags[0];
    const TagValue* low = m_limitTags[1];
    // A moved limit can change the page while the value stands still: with a value of 50, lowering
    // the high limit from 60 to 40 moves it from page 1 to page 0. The test is by identity of the
    // data object, not by value.
    if ((high != nullptr && high->GetData() == changed) || (low != nullptr && low->GetData() == changed)) {
        Common().CallHelper();
    }
}

template <class Cmp>
uint32_t ValuePictureOf<Cmp>::PageOfValue(TagValue& tag) const
{
    uint32_t page = 1;
    VisitNumericValue(tag, [&page](auto& typed) {
        const Cmp value = static_cast<Cmp>(typed.GetValue());
        // Both tests are strict, so a value equal to a limit is in range: with limits 10 and 90,
        // 90 gives page 1, 91 gives 0 and 9 gives 2. The high limit is tested first and wins if
        // the limits cross. A NaN fails both tests and stays on page 1.
        if (value > static_cast<Cmp>(typed.GetHighLimit())) {
            page = 0;
        } else if (static_cast<Cmp>(typed.GetValue()) < static_cast<Cmp>(typed.GetLowLimit())) {
            page = 2;
        }
    });
    return page;
}

// The template members are defined in this source file, so a Cmp type used from another source
// file needs a line here or linking fails.
template class ValuePictureOf<int32_t>;
template class ValuePictureOf<int64_t>;
template class ValuePictureOf<uint32_t>;
template class ValuePictureOf<uint16_t>;
template class ValuePictureOf<uint64_t>;
template class ValuePictureOf<float>;
template class ValuePictureOf<double>;

// Takes over tagRef in every case: it goes into the new picture, or is deleted when the type has
// no picture class. A reference without a value counts as TagTypeNone and ends in that second
// case.
ValuePicture* ValueImageFactory::Create(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                        const ObjectHeader& header, DisplayableValue* tagRef)
{
    const TagValue* tag = ValueTagOf(tagRef);
    switch (tag != nullptr ? tag->GetTypeCode() : TagTypeNone) {
    case TagTypeBool: return new ValuePictureBool(parent, tagBinder, header, tagRef);
    case TagTypeInt8:
    case TagTypeInt16:
    case TagTypeInt32: return new ValuePictureSigned(parent, tagBinder, header, tagRef);
    case TagTypeInt64: return new ValuePictureSigned64(parent, tagBinder, header, tagRef);
    case TagTypeUInt8:
    case TagTypeUInt32: return new ValuePictureUnsigned(parent, tagBinder, header, tagRef);
    case TagTypeUInt16: return new ValuePictureUnsigned16(parent, tagBinder, header, tagRef);
    case TagTypeUInt64: return new ValuePictureUnsigned64(parent, tagBinder, header, tagRef);
    case TagTypeFloat: return new ValuePictureFloat(parent, tagBinder, header, tagRef);
    case TagTypeDouble: return new ValuePictureDouble(parent, tagBinder, header, tagRef);
    default: delete tagRef; return nullptr;
    }
}

bool ValuePictureHelper::Execute(intptr_t, intptr_t)
{
    // A field greyed by its state goes on following its tag; only a hidden one waits.
    if (m_picture.Invisible) {
        return false;
    }
    m_picture.Evaluate();
    return true;
}

bool InputPictureHelper::Execute(intptr_t, intptr_t)
{
    DisplayableValue* tagRef = m_picture.Common().GetTagRef();
    if (tagRef == nullptr || m_picture.Invisible) {
        return false;
    }
    // Unlike ValuePictureHelper this never chooses a page; the text goes to whichever page is
    // showing.
    m_picture.SetPageText(m_picture.Common().CurrentPage(), tagRef->GetLabeledText());
    return true;
}

InputPicture::InputPicture(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                           DisplayableValue* tagRef, uint16_t keyboardScreen)
    : ImageObject(parent, tagBinder, header, tagRef), m_keyboardScreen(keyboardScreen)
{
    // A picture without a keyboard has nothing to open, so it is taken out of hit testing; DoClick
    // refuses clicks for the same reason.
    if (keyboardScreen == kNoKeyboard) {
        NotHitTestable = 1;
    }
}

bool InputPicture::DoClick(int32_t x, int32_t y)
{
    if (m_keyboardScreen == kNoKeyboard) {
        return false;
    }
    return ImageObject::DoClick(x, y);
}

bool ValueImageExtra::Execute(intptr_t, intptr_t)
{
    // Having no screens or no keyboard is an expected state, answered with false: the input
    // picture reader sets this action even when the record names no keyboard.
    if (m_picture == nullptr || m_screens == nullptr || m_keyboard.screenId == InputPicture::kNoKeyboard) {
        return false;
    }
    ScreenObjectCommonTagRef& common = m_picture->Common();
    if (common.IsSelected()) {
        // A second press ends the entry instead of opening a second keyboard.
        m_screens->CloseKeyboard(false, ActionScreensAbs::kCancelKeyboard, ActionScreensAbs::kNoScript);
        return true;
    }
    // The tag reference passed on is the one to which the reader applied this keyboard's settings,
    // so the entry works with the same value object the picture displays.
    m_screens->OpenKeyboardWithOptions(m_keyboard.screenId, m_keyboard.options, common, common.GetTagRef());
    return true;
}
