#pragma once
// Moving inside the open keyboard: the rows of a list keyboard and the text cursor of a text
// keyboard.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"

#include <cstdint>

namespace SF {

// 0x0490 previous row, 0x0491 next row, 0x0492 page up, 0x0493 page down; the selected row's
// text goes to the list's text target. 0 without a keyboard or without a list.
class ScrollNavigation {
public:
    explicit ScrollNavigation(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x04C9 previous word, 0x04CA next word, 0x04CB start, 0x04CC end; only on an entry with a
// cursor (numeric fields have none).
class DisplayCursorNavigation {
public:
    explicit DisplayCursorNavigation(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

} // namespace SF
