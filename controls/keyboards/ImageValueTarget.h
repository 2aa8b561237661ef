#pragma once
// A keyboard's subscribed child (a picture with a caption) as the value bindings see it: the
// caption of a page takes the text. The child keeps its own tag reference (it owns it); the
// keyboard's value reaches it through this adapter, which observes the value and runs the
// child's helper (the binding) when it changes.

#include "controls/valuefields/ValueLinkBinding.h"
#include "utility/UpdateObserver.h"

class ScreenObjectInterface;

class ImageValueTarget final : public ValueTextTarget, public UpdateObserver {
public:
    explicit ImageValueTarget(ScreenObjectInterface& child) : m_child(child) {}

    CGUIObject* GetKitObject() const override;
    UpdateObserver* GetObserver() override { return this; }
    void UseTagRef(DisplayableValue*) override {}
    void SetPageText(uint32_t page, const std::string& text) override;
    CursorTextItem* LastTextItemOfFirstPage() override { return nullptr; }
    void GetLastTouchPoint(int32_t& x, int32_t& y) const override
    {
        x = 0;
        y = 0;
    }

protected:
    void OnUpdate(DataModel::DataAbs* data) override;

private:
    ScreenObjectInterface& m_child;
};
