#pragma once
// The screen object of a control whose class is not there: it keeps the record's rectangle, is
// shown by its common part's items only and takes no touches. The do-nothing control factories
// make it, and the deserialization factory makes it for its inert object kind. (The screen file
// reader's own stand-in without screen objects is the global InertScreenObject of project/.)

#include "objects/core/ScreenObjectBases.h"

struct SerializedItemContext;

namespace Deserialization {

class InertScreenObject final : public ScreenObjectBase {
public:
    InertScreenObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect);
};

} // namespace Deserialization

// A control made for a record: its common part and the kit object the reader places.
struct MadeControl {
    ScreenObjectCommon* common = nullptr;
    CGUIObject* kitObject = nullptr;
    bool takesTouches = false;

    explicit operator bool() const { return common != nullptr && kitObject != nullptr; }
};

// An inert object of the record's rectangle under the record's parent.
MadeControl MakeInertControl(const SerializedItemContext& context);
