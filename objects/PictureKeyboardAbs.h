#pragma once
// What the value and input pictures ask of the screen manager to enter a value: opening a
// keyboard for a picture and its value, and closing the keyboard of an entry in progress. The
// screen manager installs itself in the slot; until it does, nothing opens.

#include "platform/os/Replaceable.h"

#include <cstdint>

class DisplayableValue;
class ScreenObjectInterface;

struct PictureKeyboardOptions {
    uint16_t screenId = 0xFFFF;
    uint8_t placement = 0;
    bool option2 = false;
    bool option0 = false;
    bool option1 = false;
    bool option4 = false;
    bool option5 = false;
};

class PictureKeyboardAbs {
public:
    // The closing function of a keyboard closed by pressing its picture again.
    static constexpr uint16_t kClosedByPicture = 1156;
    static constexpr uint16_t kNoScript = 0xFFFF;

    virtual ~PictureKeyboardAbs() = default;
    virtual void OpenKeyboard(const PictureKeyboardOptions& options, ScreenObjectInterface& object,
                              DisplayableValue* value) = 0;
    virtual void CloseKeyboard(bool commit, uint16_t closingId, uint16_t script) = 0;
};

class PictureKeyboardNull final : public PictureKeyboardAbs {
public:
    void OpenKeyboard(const PictureKeyboardOptions&, ScreenObjectInterface&, DisplayableValue*) override {}
    void CloseKeyboard(bool, uint16_t, uint16_t) override {}
};

using PictureKeyboardSlot = Os::Replaceable<PictureKeyboardAbs, PictureKeyboardNull>;
