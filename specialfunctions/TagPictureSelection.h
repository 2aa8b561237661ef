#pragma once
// 0x00CB (a number) and 0x00CA (a text): the operator enters the tag named by argument 1 through
// the picture of the current screen that shows it, as if the picture was touched; a keyboard that
// edits that very picture already is cancelled instead. 0, with a message, when the screen shows
// no such picture.

#include "specialfunctions/FunctionCall.h"
#include "specialfunctions/ScreenOperations.h"

#include <cstdint>

namespace SF {

class SelectTagPicture {
public:
    SelectTagPicture(ScreenOperations* screens, TagPicture kind) : m_screens(screens), m_kind(kind) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
    TagPicture m_kind;
};

} // namespace SF
