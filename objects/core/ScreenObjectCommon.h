#pragma once
// The member every screen object holds: it binds the object's tags through its tag binder,
// evaluates the state conditions (Disabled and a look), the visibility conditions (Invisible) and
// the position and size tags, keeps the child items in pages of which one is shown, keeps the
// decoration painters and draws items and painters. GUI thread only.

#include "objects/core/BindingRecord.h"
#include "objects/core/ObjectAction.h"
#include "objects/core/ScreenObjectInterface.h"
#include "objects/style/ObjectPainter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CGUIObject;
class FrameStylePainter;
class ObjectCanvas;
class TagBinderAbs;
class TagValue;

struct StateCondition {
    TagValue* tag = nullptr;
    int32_t value = 0;
    uint8_t kind = 0;
    bool invert = false;
};

struct VisibilityCondition {
    TagValue* tag = nullptr;
    bool invert = false;
};

// A condition holds while its tag is false, or, inverted, while it is true.
bool ConditionHolds(const TagValue& tag, bool invert);

class ScreenObjectCommon : public ScreenObjectInterface {
public:
    static constexpr uint8_t kNoState = 255;

    ScreenObjectCommon(CGUIObject* owner, TagBinderAbs* tagBinder, bool touchable, bool longClickMode,
                       bool doubleClickMode);
    ~ScreenObjectCommon() override;

    CGUIObject* GetOwner() const { return m_owner; }
    CGUIObject* GetKitObject() const override { return m_owner; }
    TagBinderAbs* GetTagBinder() const { return m_tagBinder; }

    // --- tags ---
    TagValue* BindTag(TagValue* tag);
    void UnbindTag(TagValue* tag);
    // Null for -1 or an id the tag registry does not know.
    TagValue* BindTagById(int32_t id);
    void BindTagRef(DisplayableValue* holder);
    void UnbindTagRef(DisplayableValue* holder);

    // Binds the conditions and geometry tags of the record and evaluates them once.
    void LoadItems(bool ignoreKinds, const BindingRecord& record, const GeometrySettings& settings);
    // The observer's reaction to a tag change.
    virtual void Refresh(DataModel::DataAbs* changed);

    // --- selection and click modes ---
    void MarkSelected() { m_selected = true; }
    bool IsSelected() const { return m_selected; }
    void ClearSelected() override;
    bool IsTouchable() const { return m_touchable; }
    bool IsLongClickMode() const { return m_longClickMode; }
    bool IsDoubleClickMode() const { return m_doubleClickMode; }
    bool IsLongClickActive() const { return m_longClickActive; }
    bool IsDoubleClickActive() const { return m_doubleClickActive; }
    void SetLongClickActive(bool b) { m_longClickActive = b; }
    void SetDoubleClickActive(bool b) { m_doubleClickActive = b; }
    void SetClickArmed(bool b) { m_clickArmed = b; }
    bool IsClickArmed() const { return m_clickArmed; }

    // --- entry ---
    // Whether a value may still be entered through the object: a keyboard asks again at Enter,
    // since a lock may have come while it was open. A Disabled object takes none; an owner whose
    // values need more (the parameter list: the lock conditions of the value's row) says so.
    void SetEntryAccess(std::function<bool(const DisplayableValue&)> access) { m_entryAccess = std::move(access); }
    bool TakesEntry(const DisplayableValue& value) const;

    // --- helper ---
    bool HasHelper() const { return m_helper != nullptr; }
    void SetHelper(std::unique_ptr<ObjectAction> helper) { m_helper = std::move(helper); }
    ObjectAction* GetHelper() const { return m_helper.get(); }
    void ReleaseHelper() { m_helper.reset(); }
    void CallHelper(intptr_t a = 0, intptr_t b = 0);
    void RunHelperIfVisible(intptr_t, intptr_t) override {}

    // --- states and colours ---
    bool IsStateKind1() const { return CurrentKind() == 1; }
    bool IsStateKind2() const { return CurrentKind() == 2; }
    bool IsStateKind4() const { return CurrentKind() == 4; }
    bool IsStateKind5() const { return CurrentKind() == 5; }
    uint8_t GetCurrentState() const { return m_currentState; }
    // 128 while the owner is Disabled in a state of kind 5, else 255.
    uint8_t GetAlpha() const;
    uint32_t ResolveColour(uint32_t c) const;
    int32_t CurrentStateValue() const;
    void SetAlwaysDisabled(bool on) { m_alwaysDisabled = on; }
    bool UpdateStates(DataModel::DataAbs* changed, bool forced) override;
    bool UpdateVisibility(DataModel::DataAbs* changed, bool forced);
    // Whether a visibility condition holds now (the object is to stay hidden).
    bool IsHiddenByConditions() const;
    bool UpdateGeometry(DataModel::DataAbs* changed, bool forced);
    void SetCurrentState(int index, bool active);
    void ApplyStateAlpha(bool active);
    static void ForceUpdateStates(ScreenObjectCommon& object) { object.UpdateStates(nullptr, true); }

    // --- geometry settings ---
    void SetGeometryEnabled(bool on) { m_geometryEnabled = on; }
    void SetOutlineMargin(int32_t margin) { m_outlineMargin = margin; }
    void SetSizeTagsGiveCorner(bool on) { m_sizeTagsGiveCorner = on; }
    // Whether the object's first corner lies right of (x) or below (y) its second one.
    void SetMirrored(bool x, bool y)
    {
        m_xMirrored = x;
        m_yMirrored = y;
    }
    bool IsXMirrored() const { return m_xMirrored; }
    bool IsYMirrored() const { return m_yMirrored; }

    // --- painters ---
    FrameStylePainter* GetFrameStyle() const { return m_framePainter; }
    // The painter goes to the decorations and is the frame style from now on.
    void SetFramePainter(std::unique_ptr<FrameStylePainter> painter);
    void AddDecoration(std::unique_ptr<ObjectPainter> painter);
    // Every decoration painter's pressed-look suppression.
    void SetPressedLookSuppressed(bool suppressed);
    std::size_t StatePainterCount() const { return m_statePainters.size(); }
    bool DrawDecorations(ObjectCanvas& canvas);
    // The owner's draw body; true when anything drew.
    bool Draw(ObjectCanvas& canvas);

    // --- pages of bound items ---
    void AddBoundItem(std::unique_ptr<BoundItem> item);
    void ShowPage(uint32_t page) override;
    BoundItem* LastItemOfPage(uint32_t page) const;
    bool LastPageItemTransparent() const;
    bool PageItemsTransparent() const;
    uint32_t CurrentPage() const;
    uint32_t PageCount() const;
    void SetPageSize(uint32_t size) { m_pageSize = size; }
    bool HasPages() const { return m_pageSize >= 2; }
    std::size_t ItemCount() const { return m_items.size(); }
    BoundItem* GetItem(std::size_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }
    void ResetPageItems();
    bool RefreshPageItems();

    // --- header values (stored by the factory) ---
    void SetHeaderValues(bool headerFlag, uint16_t typeId, int32_t objectId);
    bool GetHeaderFlag() const override { return m_headerFlag; }
    uint16_t GetTypeId() const override { return m_typeId; }
    int32_t GetObjectId() const override { return m_objectId; }
    // The screen a screen-change object changes to; the screen marks the object whose target is
    // the current screen.
    void SetReleaseTarget(uint32_t target) { m_releaseTarget = target; }
    uint32_t GetReleaseTarget() const override { return m_releaseTarget; }

    void NotifyItemsA() override;
    void NotifyItemsB() override;
    void NotifyItemsC() override;

protected:
    // Updates that a removed subscription releases while the object is being destroyed are dropped.
    void OnUpdate(DataModel::DataAbs* data) override
    {
        if (!m_destroying) {
            Refresh(data);
        }
    }
    void BeginDestruction() { m_destroying = true; }
    bool OwnerInvisible() const;

private:
    int CurrentKind() const;
    template <class Fn>
    void ForCurrentPage(Fn fn) const;
    void SetOwnerDisabled(bool disabled);
    void SetOwnerInvisible(bool invisible);

    struct DesignRect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };

    CGUIObject* m_owner;
    TagBinderAbs* m_tagBinder;
    std::unique_ptr<ObjectAction> m_helper;
    DesignRect m_design;
    std::vector<std::unique_ptr<ObjectPainter>> m_decorations;
    std::vector<std::unique_ptr<ObjectPainter>> m_statePainters;
    std::vector<std::unique_ptr<BoundItem>> m_items;
    int32_t m_firstOfPage = -1;
    uint32_t m_pageSize = 0;
    int32_t m_objectId = -1;
    uint32_t m_releaseTarget = 0;
    FrameStylePainter* m_framePainter = nullptr;
    std::vector<StateCondition> m_stateConditions;
    std::vector<VisibilityCondition> m_visibilityConditions;
    TagValue* m_xTag = nullptr;
    TagValue* m_yTag = nullptr;
    TagValue* m_heightTag = nullptr;
    TagValue* m_widthTag = nullptr;
    int32_t m_outlineMargin = 0;
    uint16_t m_typeId = 0;
    uint8_t m_currentState = kNoState;
    bool m_selected = false;
    bool m_touchable;
    bool m_longClickMode;
    bool m_doubleClickMode;
    bool m_longClickActive = false;
    bool m_doubleClickActive = false;
    bool m_clickArmed = false;
    bool m_sizeRelative = false;
    bool m_positionRelative = false;
    bool m_xMirrored = false;
    bool m_yMirrored = false;
    bool m_sizeTagsGiveCorner = false;
    bool m_geometryEnabled = true;
    std::function<bool(const DisplayableValue&)> m_entryAccess;
    bool m_noGeometryTags = true;
    bool m_alwaysDisabled = false;
    bool m_headerFlag = true;
    bool m_destroying = false;
};
