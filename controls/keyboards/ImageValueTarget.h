#pragma once
// A keyboard's subscribed child (a picture with a caption) as the value bindings see it: the
// caption of a page takes the text, and the shown value becomes the picture's tag reference.

#include "controls/valuefields/ValueLinkBinding.h"

class ScreenObjectInterface;

class ImageValueTarget final : public ValueTextTarget {
public:
    explicit ImageValueTarget(ScreenObjectInterface& child) : m_child(child) {}

    CGUIObject* GetKitObject() const override;
    UpdateObserver* GetObserver() override;
    void UseTagRef(DisplayableValue* value) override;
    void SetPageText(uint32_t page, const std::string& text) override;
    CursorTextItem* LastTextItemOfFirstPage() override { return nullptr; }
    void GetLastTouchPoint(int32_t& x, int32_t& y) const override
    {
        x = 0;
        y = 0;
    }

private:
    ScreenObjectInterface& m_child;
};
