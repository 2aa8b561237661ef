#pragma once
// Where keyboards come from: read through the keyboard reader the screen manager is given (the
// keyboard family lies above the screens' objects). A persistent keyboard stays a hidden kit child
// of the screen manager when it closes; the loader keeps the last one of each {screen, value type}
// and deletes the one it replaces, unless that one is still open. Nothing is read for screen 65000
// or 0xFFFF, nor without a reader. It answers the screen loading's pop-up hooks: the reader binds
// a keyboard to the value it edits while reading it, so keyboards are read at their opening and
// not ahead in the background; a pop-up the screen cache lets go is deleted unless it is open.
// GUI thread only.

#include "objects/KeyboardReaderAbs.h"
#include "screens/PopupLoadingAbs.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class CGUICompositeObject;
class ScreenProjectAbs;
class SubscribedControl;

class PopupLoader final : public PopupLoadingAbs {
public:
    static constexpr std::uint16_t kNeverPopup = 65000;

    // isOpen: whether a pop-up is on the pop-up stack now.
    PopupLoader(ScreenProjectAbs& project, CGUICompositeObject& screens,
                std::function<bool(const SubscribedControl*)> isOpen);

    void SetReader(KeyboardReaderAbs* reader) { m_reader = reader; }
    KeyboardReaderAbs* GetReader() const { return m_reader; }

    // The keyboard read for the opening, invisible, a kit child of the screens; null when there
    // is no reader or it could not read one (it has reported that).
    SubscribedControl* GetPopup(const KeyboardOpening& opening);
    // Another layout into the open keyboard; false when it could not be read.
    bool LoadIntoPopup(std::uint16_t screenId, SubscribedControl& keyboard);

    // --- PopupLoadingAbs ---
    bool IsLoading() const override { return false; }
    void LoadStep(std::uint16_t, std::uint8_t) override {}
    void Release(SubscribedControl& popup) override;

private:
    ScreenProjectAbs& m_project;
    CGUICompositeObject& m_screens;
    std::function<bool(const SubscribedControl*)> m_isOpen;
    KeyboardReaderAbs* m_reader = nullptr;
    std::map<std::pair<std::uint16_t, int>, SubscribedControl*> m_kept;
};
