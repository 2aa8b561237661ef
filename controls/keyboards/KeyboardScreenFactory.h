#pragma once
// Makes the typed keyboard screen for a value type: the bool keyboard for code 2, the keyboard
// of the numeric type for codes 3 to 12, the string keyboard (the unsigned 8-bit class with a
// string working value) for 13, and the signed 8-bit keyboard for any other code. The keyboard
// is made without a target; Open attaches it.

#include "controls/keyboards/KeyboardScreenBase.h"

#include <memory>

class KeyboardScreenFactory {
public:
    struct Screen {
        CGUICompositeObject* parent = nullptr;
        ProjectRoot* projectRoot = nullptr;
        CGUIRect rect;
        uint16_t screenId = 0;
        uint16_t kind = 0;
        KeyboardServices services;
    };

    static std::unique_ptr<KeyboardScreenBase> Create(const Screen& screen, int valueTypeCode);
    // By the type of the value's tag; 3 without a value or a tag.
    static std::unique_ptr<KeyboardScreenBase> CreateForValue(const Screen& screen, const DisplayableValue* value);
};
