#pragma once
// Pictures driven by a tag's value: a value picture shows page 0 while the value is above the
// tag's high limit, page 1 within the limits and page 2 below the low limit, and the shown page's
// text item shows the value as labelled text. One class per comparison type, chosen by the tag's
// value type code (ValueImageFactory). Limits given by tags are bound, and a change of the high or
// low limit tag evaluates again. The input picture opens a keyboard for its tag when released.
// GUI thread only.

#include "objects/actions/ActionScreens.h"
#include "objects/core/ObjectAction.h"
#include "objects/pictures/PictureObject.h"
#include "tags/DisplayableValue.h"

#include <cstdint>
#include <memory>

class TagValue;

class ValuePicture : public ImageObject {
public:
    ValuePicture(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                 DisplayableValue* tagRef);

    // Shows the page of the value's range and puts the value's text on it.
    void Evaluate();

    void OnScreenActivating() override;
    void ShowEditValue(DisplayableValue* value) override { Common().PushTagRef(value); }
    void EndShowEditValue() override { Common().PopTagRef(); }

    TagValue* ValueTag() const { return m_valueTag; }

protected:
    // The page the value's range gives: 0 above the high limit, 2 below the low one, else 1.
    virtual uint32_t PageOfValue(TagValue& tag) const = 0;

private:
    TagValue* m_valueTag;
};

// The value against its limits in the comparison type Cmp; the limits given by tags are bound.
template <class Cmp>
class ValuePictureOf final : public ValuePicture {
public:
    ValuePictureOf(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                   DisplayableValue* tagRef);
    ~ValuePictureOf() override;

    void OnRefresh(DataModel::DataAbs* changed) override;

protected:
    uint32_t PageOfValue(TagValue& tag) const override;

private:
    // High, low, maximum, minimum: the order in which they are bound and unbound.
    TagValue* m_limitTags[4] = {};
};

// A two-state tag lies always within 0 to 1.
class ValuePictureBool final : public ValuePicture {
public:
    using ValuePicture::ValuePicture;

protected:
    uint32_t PageOfValue(TagValue&) const override { return 1; }
};

using ValuePictureSigned = ValuePictureOf<int32_t>;
using ValuePictureSigned64 = ValuePictureOf<int64_t>;
using ValuePictureUnsigned = ValuePictureOf<uint32_t>;
using ValuePictureUnsigned16 = ValuePictureOf<uint16_t>;
using ValuePictureUnsigned64 = ValuePictureOf<uint64_t>;
using ValuePictureFloat = ValuePictureOf<float>;
using ValuePictureDouble = ValuePictureOf<double>;

namespace ValueImageFactory {
// The class for the type code of the value's tag; null for bits, strings and values without a
// tag (the value is then deleted).
ValuePicture* Create(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                     DisplayableValue* tagRef);
} // namespace ValueImageFactory

// The helper of value pictures: evaluates the picture unless it is Disabled.
class ValuePictureHelper final : public ObjectAction {
public:
    explicit ValuePictureHelper(ValuePicture& picture) : m_picture(picture) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    ValuePicture& m_picture;
};

// The helper of input pictures: the shown page takes the value's text.
class InputPictureHelper final : public ObjectAction {
public:
    explicit InputPictureHelper(ImageObject& picture) : m_picture(picture) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    ImageObject& m_picture;
};

// A picture that enters its tag's value through a keyboard; without a keyboard (0xFFFF) it takes
// no touches.
class InputPicture final : public ImageObject {
public:
    static constexpr uint16_t kNoKeyboard = 0xFFFF;

    InputPicture(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                 DisplayableValue* tagRef, uint16_t keyboardScreen);

    uint16_t KeyboardScreen() const { return m_keyboardScreen; }
    // Without a keyboard the picture answers no click.
    bool DoClick(int32_t x, int32_t y) override;
    void ShowEditValue(DisplayableValue* value) override { Common().PushTagRef(value); }
    void EndShowEditValue() override { Common().PopTagRef(); }

private:
    uint16_t m_keyboardScreen;
};

struct ObjectReadEnvironment;

// The keyboard an entering picture opens: its screen id (0xFFFF none) and the keyboard table's
// options.
struct PictureKeyboard {
    uint16_t screenId = InputPicture::kNoKeyboard;
    KeyboardOptions options;
    // Options 3 and 4 of the keyboard: the value is entered and shown hidden, with a fixed mask.
    bool hidden = false;
    bool fixedMask = false;

    // Gives the value the keyboard's way of hiding its text.
    void ApplyTo(DisplayableValue& value) const { value.SetPasswordMode(hidden, fixedMask); }
};

// How keyboard n of the keyboard table opens; without a keyboard table there is no keyboard.
PictureKeyboard PictureKeyboardOf(const ObjectReadEnvironment& environment, uint16_t keyboard);

// The release action of input pictures and of value pictures that enter their value: opens the
// picture's keyboard for its value, or, while the picture's entry is in progress, cancels it.
// Without the screen manager's keyboard side nothing opens.
class ValueImageExtra final : public ObjectAction {
public:
    ValueImageExtra(ImageObject* picture, ActionScreensAbs* screens, const PictureKeyboard& keyboard)
        : m_picture(picture), m_screens(screens), m_keyboard(keyboard)
    {
    }
    bool Execute(intptr_t, intptr_t) override;
    bool RunsWhenOwnerGoes() const override { return false; }

private:
    ImageObject* m_picture;
    ActionScreensAbs* m_screens;
    PictureKeyboard m_keyboard;
};
