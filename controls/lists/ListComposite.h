#pragma once
// The base of the list controls: a kit composite with the primary interface and a common member
// that hands the control its tag changes and the screen's show, hide and language notices, so
// that a list follows its tags and keeps its position across a rebuild of its screen. Drawing
// runs the control's own body, then the common member's painters.

#include "objects/core/ScreenObjectBases.h"

class ListComposite;

class ListCommon final : public ScreenObjectCommon {
public:
    ListCommon(ListComposite& list, TagBinderAbs* tagBinder);
    void Refresh(DataModel::DataAbs* changed) override;
    void OnScreenActivating() override;
    void OnScreenDeactivated() override;
    void OnLanguageChanged() override;

private:
    ListComposite& m_list;
};

class ListComposite : public CompositeScreenObjectBase {
public:
    // Options 0: the list's own kit object lets touches through to the rows it holds.
    ListComposite(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect);

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoPostDraw() override;

    ScreenObjectCommon& Common() { return m_common; }
    const ScreenObjectCommon& Common() const { return m_common; }

    // A bound tag changed (before the common member's own refresh).
    virtual void OnTagChanged(DataModel::DataAbs* changed) { (void)changed; }
    // After the common member's own refresh (states and visibility evaluated).
    virtual void AfterRefresh() {}
    virtual void RestoreListState() {}
    virtual void SaveListState() {}

protected:
    // The common member's painters, second list then first.
    void DrawPainters();

private:
    ListCommon m_common;
};
