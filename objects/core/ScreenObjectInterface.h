#pragma once
// The interface through which the screen and its directory drive every screen object's common
// member, whatever the object's class: screen events, paging, states, the helper and the tag
// reference. ScreenObjectCommon is its implementation; it is also the object's tag observer.

#include "utility/UpdateObserver.h"

#include <cstdint>

class CGUIObject;
class DisplayableValue;
namespace DataModel {
class DataAbs;
}

class ScreenObjectInterface : public UpdateObserver {
public:
    // The kit object of the screen object.
    virtual CGUIObject* GetKitObject() const = 0;
    virtual uint16_t GetTypeId() const = 0;
    virtual int32_t GetObjectId() const = 0;
    virtual bool GetHeaderFlag() const = 0;

    virtual void ShowPage(uint32_t page) = 0;
    virtual bool UpdateStates(DataModel::DataAbs* changed, bool forced) = 0;
    virtual void ClearSelected() = 0;
    virtual void RunHelperIfVisible(intptr_t a, intptr_t b) = 0;

    // The object's own tag now, and the one a pushed edit value replaced (TagRef objects).
    virtual DisplayableValue* GetTagRef() const { return nullptr; }
    virtual DisplayableValue* GetPreviousTagRef() const { return nullptr; }
    // Set by the creators of value and input pictures whose keyboard enters the value directly.
    virtual bool HasDirectEntry() const { return false; }
    // The first value of the object's release action (a screen button's target screen).
    virtual uint32_t GetReleaseTarget() const { return 0; }
    // The kind of a help screen object (its record's first field); 0xFFFF for every other object.
    virtual uint16_t GetHelpKind() const { return 0xFFFF; }

    // Screen events, passed on by the screen.
    virtual void NotifyItemsA() = 0;
    virtual void NotifyItemsB() = 0;
    virtual void NotifyItemsC() = 0;
    virtual void OnScreenChanged() {}
    virtual void OnScreenActivating() {}
    virtual void OnScreenDeactivated() {}
    virtual void OnScreenUncovered() {}
    virtual void OnLanguageChanged() {}
    virtual void OnRefreshTimer() {}
    virtual void OnGeometryChanged() {}
};
