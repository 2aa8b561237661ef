#pragma once
// A keyboard's subscribed child (a picture with a caption) as the value bindings see it: the
// caption of a page takes the text. The child keeps its own tag reference (it owns it); the
// keyboard's value reaches it through this adapter, which observes the value and runs the
// child's helper (the binding) when it changes.

#include "controls/valuefields/ValueLinkBinding.h"
#include "utility/UpdateObserver.h"

#include <memory>

class ScreenObjectInterface;
class TextHolder;

// The text item of a child as the bindings place the cursor in it.
class TextHolderCursor final : public CursorTextItem {
public:
    explicit TextHolderCursor(TextHolder& item) : m_item(item) {}
    TextHolder& Item() const { return m_item; }

    std::string GetText() const override;
    void ShowCursor(bool shown) override;
    void SetCursor(std::size_t characterIndex, int line) override;
    std::optional<std::size_t> PlaceCursorAt(int32_t x, int32_t y) override;

private:
    TextHolder& m_item;
};

class ImageValueTarget final : public ValueTextTarget, public UpdateObserver {
public:
    explicit ImageValueTarget(ScreenObjectInterface& child) : m_child(child) {}

    CGUIObject* GetKitObject() const override;
    UpdateObserver* GetObserver() override { return this; }
    void UseTagRef(DisplayableValue*) override {}
    void SetPageText(uint32_t page, const std::string& text) override;
    // The last item of page 0 when it is a text.
    CursorTextItem* LastTextItemOfFirstPage() override;
    void GetLastTouchPoint(int32_t& x, int32_t& y) const override
    {
        x = 0;
        y = 0;
    }

protected:
    void OnUpdate(DataModel::DataAbs* data) override;

private:
    ScreenObjectInterface& m_child;
    std::unique_ptr<TextHolderCursor> m_cursorItem;
};
