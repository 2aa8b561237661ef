#pragma once
// The background composite (object type 1024): a composite of a screen with a background colour
// that holds the object records following it in the screen file. Inside a sub-screen container
// it is one of the container's pages: the container places it, and a change of its visibility
// conditions makes the container lay out its pages again. A colour up to 0xFFFFFF is transparent,
// and then the composite lets touches through.

#include "objects/containers/ContainerCommon.h"
#include "objects/core/ScreenObjectBases.h"
#include "project/ScreenObjectFactoryAbs.h"

class SubScreenContainer;

class BackgroundComposite final : public CompositeScreenObjectBase, public ScreenObjectAbs {
public:
    // x, y, width and height in 16.16, relative to the parent.
    BackgroundComposite(CGUICompositeObject* parent, TagBinderAbs* owner, int32_t x, int32_t y, int32_t width,
                        int32_t height, uint32_t colour);
    ~BackgroundComposite() override;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;
    bool DoPostDraw() override;

    ContainerCommon& Common() { return m_common; }
    uint32_t GetColour() const { return m_colour; }
    bool IsTransparent() const { return m_colour <= 0xFFFFFFu; }

    // Makes the composite a page of the container (before its tags are bound): the container
    // places it, so the geometry tags do not.
    void MakePageOf(SubScreenContainer& container);
    bool IsPage() const { return m_container != nullptr; }

private:
    void OnTagChanged(DataModel::DataAbs* changed);

    uint32_t m_colour;
    SubScreenContainer* m_container = nullptr;
    ContainerCommon m_common;
};
