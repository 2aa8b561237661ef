#pragma once
// The scroll bars of a sub-screen container (object type 9006), in place of the kit view's own:
// a click or release on a bar that moved the view ends the container's scroll (its current page
// and navigation buttons follow). GUI thread only.

#include "objects/core/ScreenItemInterface.h"
#include "platform/kit/CGUIScrollBar.h"

class SubScreenContainer;

class SubScreenScrollBar final : public ScreenItemInterface, public CGUIScrollBar {
public:
    static constexpr uint16_t kTypeId = 9006;

    SubScreenScrollBar(SubScreenContainer& container, Orientation orientation);

    bool GetHeaderFlag() const override { return false; }
    uint16_t GetTypeId() const override { return kTypeId; }
    int32_t GetObjectId() const override { return -1; }

    bool DoClick(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;

private:
    void EndScroll();

    SubScreenContainer& m_container;
};
