#pragma once
// What a keyboard screen asks of some of its children beyond their pages and helpers. The list
// controls and the keys implement these on their kit objects (or common members); the keyboard
// finds them with KeyboardChildPart and does without them where a child has none. GUI thread
// only.

#include "objects/core/ScreenObjectInterface.h"

#include <cstdint>
#include <string>

// The list a keyboard chooses its entry from: the text of its selected row goes into the list's
// text target (the keyboard that it was read into).
class KeyboardSelectionListAbs {
public:
    virtual ~KeyboardSelectionListAbs() = default;
    virtual void UpdateSelectedText() = 0;
};

// The keyboard or dialog a selection list hands the chosen text to; it shows the text as its
// entry (and passes it on to its target when the operator confirms).
class KeyboardListTextTargetAbs {
public:
    virtual ~KeyboardListTextTargetAbs() = default;
    virtual bool TakesListText() const = 0;
    virtual void SetListText(const std::string& text) = 0;
};

// The paged key that shows a keyboard's mode (the reveal key of a hidden-text entry).
class KeyboardModeIndicatorAbs {
public:
    virtual ~KeyboardModeIndicatorAbs() = default;
    // The key's option word: 0 lets the operator see the entry while its reveal state is set.
    virtual std::uint32_t GetOptionWord() const = 0;
    // Whether the indicator's state is live (false after the entry was reset).
    virtual void SetStateFlag(bool live) = 0;
    virtual void SetModeState(std::uint16_t mode) = 0;
};

// The text item of an entry display that takes the mode indicator's option word.
class KeyboardModeOptionTargetAbs {
public:
    virtual ~KeyboardModeOptionTargetAbs() = default;
    virtual void SetModeOption(std::uint32_t option) = 0;
};

// The part a child offers through its common member or its kit object; null when it has none.
template <class Part>
Part* KeyboardChildPart(ScreenObjectInterface* child)
{
    if (child == nullptr) {
        return nullptr;
    }
    if (auto* part = dynamic_cast<Part*>(child)) {
        return part;
    }
    return dynamic_cast<Part*>(child->GetKitObject());
}
