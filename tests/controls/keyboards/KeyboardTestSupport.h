#pragma once
// A typed keyboard opened on a tag as the screen manager opens it: made by the keyboard factory
// for the tag's type, opened on the tag's displayable value, loaded from the tag. Keys are
// typed as a string: digits and letters are entered, "\b" is Backspace, "S" the sign key, "C"
// Clear, "+" and "-" step by one.

#include "controls/keyboards/KeyboardScreenFactory.h"
#include "controls/keyboards/TypedKeyboardScreen.h"
#include "objects/core/ScreenObjectCommon.h"
#include "platform/kit/CGUICompositeObject.h"
#include "tags/DisplayFormat.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "tags/TagRegistry.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace KeyboardTest {

constexpr int32_t kPx = 0x10000;

// A format table whose only entry gives `decimals` places.
inline std::unique_ptr<DisplayFormatTable> DecimalsTable(std::uint8_t decimals)
{
    auto table = std::make_unique<DisplayFormatTable>();
    table->selectors.push_back(std::make_unique<IndexCycler>(std::vector<std::uint16_t>{0}));
    auto format = std::make_unique<DisplayFormat>();
    format->decimals = decimals;
    table->formats.push_back(std::move(format));
    return table;
}

class KeyboardFixture : public ::testing::Test {
protected:
    KeyboardFixture() : display(nullptr, CGUIRect(0, 0, 800 * kPx, 480 * kPx)) {}
    ~KeyboardFixture() override
    {
        keyboard.reset();
        GuiCallQueue::Instance().Clear();
    }

    template <class T>
    NumericValue<T>& MakeTag(T initial, T minimum, T maximum)
    {
        auto tag = std::make_unique<NumericValue<T>>(initial);
        tag->SetMinimum(minimum);
        tag->SetMaximum(maximum);
        tag->SetLimitCheck(true);
        NumericValue<T>& ref = *tag;
        ownedTags.push_back(std::move(tag));
        return ref;
    }

    // Opens a keyboard of screen id `screenId` and kind `kind` on the tag shown with number
    // format kind `kindOfFormat` and `decimals` places.
    TypedKeyboardScreen& OpenOn(TagValue& tag, std::uint8_t kindOfFormat = 0, std::uint8_t decimals = 0,
                                std::uint16_t screenId = 65002, std::uint16_t screenKind = 6,
                                ScreenObjectCommon* targetObject = nullptr)
    {
        formats = DecimalsTable(decimals);
        target = std::make_unique<DisplayableValue>(&tag, kindOfFormat, decimals > 0 ? formats.get() : nullptr, 0, 0);
        KeyboardScreenFactory::Screen screen;
        screen.parent = &display;
        screen.rect = CGUIRect(0, 0, 200 * kPx, 150 * kPx);
        screen.screenId = screenId;
        screen.kind = screenKind;
        screen.services = services;
        keyboard = KeyboardScreenFactory::CreateForValue(screen, target.get());
        auto& typed = dynamic_cast<TypedKeyboardScreen&>(*keyboard);
        typed.Open(&display, target.get(), targetObject, nullptr, nullptr);
        typed.ReloadFromTarget();
        return typed;
    }

    void Type(const std::string& keys)
    {
        for (char key : keys) {
            switch (key) {
            case '\b': keyboard->Backspace(); break;
            case 'S': keyboard->ToggleSign(); break;
            case 'C': keyboard->Clear(); break;
            case '+': keyboard->IncDec(true, true, false); break;
            case '-': keyboard->IncDec(false, true, false); break;
            default: keyboard->EnterCharacter(static_cast<char32_t>(key)); break;
            }
        }
    }

    std::string Shown() const { return keyboard->GetDisplayText(); }

    CGUICompositeObject display;
    KeyboardServices services;
    std::unique_ptr<DisplayFormatTable> formats;
    std::vector<std::unique_ptr<TagValue>> ownedTags;
    std::unique_ptr<DisplayableValue> target;
    std::unique_ptr<KeyboardScreenBase> keyboard;
};

} // namespace KeyboardTest
