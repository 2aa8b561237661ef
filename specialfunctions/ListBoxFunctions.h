#pragma once
// 0x1600 to 0x1607: move the selection of the list box whose object id is argument 1, on the
// topmost dialog or else the main screen: first, last, previous, next, a page up or down, the
// index of argument 2 or the index a tag holds (the tag id in argument 2). 1 after acting; 0,
// with a message, when there is no such list box.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"

#include <cstdint>

namespace SF {

class ListBoxScroll {
public:
    static constexpr const char* kNotFound = "Listbox Control not found!";

    explicit ListBoxScroll(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

} // namespace SF
