#pragma once
// The keys of the keyboards: typing into the entry of the keyboard on top, stepping its value,
// the "sync" keys that also write the edited object at once, moving the keyboard and revealing
// a password. Without an open keyboard they do nothing and answer 1, except where noted.

#include "specialfunctions/CloseKeyboardCommand.h"
#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"

#include <cstdint>

namespace SF {

// A key that runs one operation of the keyboard on top.
template <void (KeyboardTarget::*Operation)()>
class TargetKey {
public:
    explicit TargetKey(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call&) const
    {
        if (KeyboardTarget* target = m_screens->GetKeyboardTarget()) {
            (target->*Operation)();
        }
        return 1;
    }

private:
    ScreenOperations* m_screens;
};

// 0x041C, 0x0420, 0x0480, 0x0485, 0x04A1 and 0x04A2.
using Sign = TargetKey<&KeyboardTarget::Sign>;
using Space = TargetKey<&KeyboardTarget::Space>;
using Clear = TargetKey<&KeyboardTarget::Clear>;
using Backspace = TargetKey<&KeyboardTarget::Backspace>;
using MoveKeyboard = TargetKey<&KeyboardTarget::ToggleKeyboardPosition>;

// Inc1, Inc10, Dec1, Dec10 (0x0488-0x048B) and their sync variants SyncInc1 .. SyncDec10
// (0x0688-0x068B, written at once).
class StepKey {
public:
    StepKey(ScreenOperations* screens, bool up, bool stepOfOne, bool atOnce)
        : m_screens(screens), m_up(up), m_stepOfOne(stepOfOne), m_atOnce(atOnce)
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
    bool m_up;
    bool m_stepOfOne;
    bool m_atOnce;
};

// 0x04AC: types the character whose code is argument 1's value.
class EnterKey {
public:
    explicit EnterKey(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x0608 backspace, 0x062D sign, 0x0630-0x0639 the digits, 0x0680 clear: typed and written to
// the edited object at once.
class SyncronKey {
public:
    explicit SyncronKey(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x04A7 (SetKeyboardValue) and, closing the keyboard accepting afterwards, 0x04A9
// (SetKeyboardValueRet): the entry takes argument 1's value, limits checked. 0 without a
// keyboard; the closing variant still posts its close.
class SetKeyboardValue {
public:
    SetKeyboardValue(const KeyboardClosing& closing, bool closeAfter) : m_closing(closing), m_closeAfter(closeAfter) {}
    std::int32_t operator()(const Call& call) const;

private:
    KeyboardClosing m_closing;
    bool m_closeAfter;
};

// 0x04A8 (SetKeyboardString) and 0x04AA (SetKeyboardStringRet): as above with argument 1's text.
class SetKeyboardString {
public:
    SetKeyboardString(const KeyboardClosing& closing, bool closeAfter) : m_closing(closing), m_closeAfter(closeAfter) {}
    std::int32_t operator()(const Call& call) const;

private:
    KeyboardClosing m_closing;
    bool m_closeAfter;
};

// 0xFF01: shows or hides the password in clear and turns the calling button to its other page.
class RevealPassword {
public:
    explicit RevealPassword(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

} // namespace SF
