#pragma once
// The modal pop-up screen (kind 35): placed when the screen manager opens it, draggable unless
// fixed, remembering where the operator moved it per opener ("General.DialogPos<key>" in
// AppState), and taking the focus while open.

#include "objects/popups/SubscribedControlB.h"

class ConfigAbs;

class SubscribedComposite35 : public SubscribedControlB {
public:
    // positions: the pop-up positions of the process, shared by every pop-up screen (borrowed);
    // config: where positions are loaded from and saved to (borrowed, may be null).
    SubscribedComposite35(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect, uint16_t id,
                          PopupPositionMap& positions, ConfigAbs* config);

    bool IsModal() const override { return true; }
    void FocusDefaultChild() override;
    void EndEntry() override { RememberPosition(); }
    bool HasNoListTarget() const override { return false; }

    bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY) override;
    // A key typed while the pop-up has the focus goes to the keyboard screen open over it;
    // without one it is taken and dropped.
    bool DoChar(char32_t character, uint32_t keyIdentifier, uint32_t modifiers) override;
    bool DoClick(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;

private:
    void KeepInsideParent();
};

// The screen manager's shade: dims the display around a pop-up, leaving the pop-up's area clear.
class FullScreenContainer final : public CompositeScreenObjectBase {
public:
    static constexpr uint32_t kShade = 0x80000000;

    // Covers the display (width and height in pixels); starts disabled and invisible.
    FullScreenContainer(CGUICompositeObject* parent, int32_t screenWidth, int32_t screenHeight);

    bool GetHeaderFlag() const override { return true; }
    uint16_t GetTypeId() const override { return 9004; }
    int32_t GetObjectId() const override { return -1; }
    void Hide() { SetInvisible(true); }
    // An empty rectangle dims the whole display.
    void ShowAround(const CGUIRect& clear);
    bool DrawShade(ObjectCanvas& canvas);
    bool DoDraw() override;

private:
    CGUIRect m_clear;
};
