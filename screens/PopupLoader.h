#pragma once
// Where keyboards come from: read through the keyboard reader the screen manager is given (the
// keyboard family lies above the screens' objects), ahead in the background for the preload
// list or at their opening, and handed to the screen cache by {screen id, value type code of
// what they edit}. The cache owns what it holds: a cached keyboard is opened again for the next
// entry (it is bound to that entry's value when opened) and only hidden when it closes. One the
// cache lets go while it is open is deleted when it closes, once. Nothing is read for screen
// 65000 or 0xFFFF, nor without a reader. Without a cache every keyboard is read at its opening
// and belongs to the pop-up stack. GUI thread only.

#include "objects/popups/KeyboardReaderAbs.h"
#include "screens/PopupLoadingAbs.h"

#include <cstdint>
#include <functional>
#include <set>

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

    // The cached keyboard for the opening when it is not open already, else the one read now;
    // invisible, a kit child of the screens. Null when there is no reader or it could not read
    // one (it has reported that).
    SubscribedControl* GetPopup(const KeyboardOpening& opening);
    // Another layout into the open keyboard; false when it could not be read.
    bool LoadIntoPopup(std::uint16_t screenId, SubscribedControl& keyboard);

    // The loader, not the pop-up stack, decides what becomes of it when it closes.
    bool OwnsPopup(const SubscribedControl& popup) const;
    // A popup it owns has closed: kept hidden while cached, else deleted.
    void PopupClosed(SubscribedControl& popup);

    // --- PopupLoadingAbs ---
    void SetCache(PopupCacheAbs* cache) override;
    // Keyboards are read whole in one step.
    bool IsLoading() const override { return false; }
    void LoadStep(std::uint16_t screenId, std::uint8_t kind) override;
    void Release(SubscribedControl& popup) override;

private:
    // Invisible and a kit child of the screens; null when it could not be read.
    SubscribedControl* Read(const KeyboardOpening& opening);
    void Delete(SubscribedControl& popup);

    ScreenProjectAbs& m_project;
    CGUICompositeObject& m_screens;
    std::function<bool(const SubscribedControl*)> m_isOpen;
    KeyboardReaderAbs* m_reader = nullptr;
    PopupCacheAbs* m_cache = nullptr;
    // What it handed to the cache and is not deleted yet.
    std::set<const SubscribedControl*> m_owned;
};
