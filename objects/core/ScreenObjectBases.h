#pragma once
// The base classes that join a kit object and a screen object: the primary interface with the
// object tag, the kit object (plain or composite), then the common member. Deleting the object
// through its kit pointer or its primary interface destroys it whole.

#include "objects/core/ObjectHeader.h"
#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenObjectCommon.h"
#include "objects/core/ScreenObjectCommonTagRef.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/CGUIObject.h"

#include <functional>
#include <memory>

struct ControlDefaults;

// A kit object with a common member; no touches until a derived class says otherwise.
class ScreenObjectBase : public ScreenItemInterface, public CGUIObject {
public:
    ScreenObjectBase(CGUICompositeObject* parent, TagBinderAbs* tagBinder);

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DrawDecorations() override;
    bool DoDraw() override;

    ScreenObjectCommon& Common() { return m_common; }

private:
    ScreenObjectCommon m_common;
};

// Makes the common member of an object whose member reacts in a way of its own (pictures): the
// owner, tag binder, holder, touchable, long-click mode, double-click mode.
using TagRefMemberMaker = std::function<std::unique_ptr<ScreenObjectCommonTagRef>(
    CGUIObject*, TagBinderAbs*, DisplayableValue*, bool, bool, bool)>;

// A kit object whose common member holds the object's own tag.
class ScreenObjectBaseWithTagRef : public ScreenItemInterface, public CGUIObject {
public:
    // Touch mode from the header: touchable unless 0, long click 2, double click 3. Without a
    // maker the member is a plain ScreenObjectCommonTagRef.
    ScreenObjectBaseWithTagRef(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                               DisplayableValue* tagRefHolder, const TagRefMemberMaker& makeMember = {});
    ScreenObjectBaseWithTagRef(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect,
                               DisplayableValue* tagRefHolder, bool touchable, const TagRefMemberMaker& makeMember = {});

    bool GetHeaderFlag() const override { return m_common->GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common->GetTypeId(); }
    int32_t GetObjectId() const override { return m_common->GetObjectId(); }
    bool DrawDecorations() override;
    bool DoDraw() override;

    ScreenObjectCommonTagRef& Common() { return *m_common; }
    const ScreenObjectCommonTagRef& Common() const { return *m_common; }

private:
    std::unique_ptr<ScreenObjectCommonTagRef> m_common;
};

// A kit composite with the primary interface, without a common member: screens and the shade.
class CompositeScreenObjectBase : public ScreenItemInterface, public CGUICompositeObject {
public:
    CompositeScreenObjectBase(CGUICompositeObject* parent, const CGUIRect& rect) : CGUICompositeObject(parent, rect) {}
};

// A composite screen object of a screen (list controls, sub-screen pages): draws its decorations
// itself.
class CompositeScreenObject : public CompositeScreenObjectBase {
public:
    CompositeScreenObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const CGUIRect& rect, bool touchable,
                          bool longClick, bool doubleClick);
    CompositeScreenObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, int32_t x, int32_t y, int32_t width,
                          int32_t height);
    CompositeScreenObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder);

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;
    bool DoPostDraw() override;

    ScreenObjectCommon& Common() { return m_common; }

private:
    ScreenObjectCommon m_common;
};

class CompositeScreenObjectTagRef : public CompositeScreenObjectBase {
public:
    CompositeScreenObjectTagRef(CGUICompositeObject* parent, const CGUIRect& rect, TagBinderAbs* tagBinder,
                                DisplayableValue* tagRefHolder, bool touchable, bool longClick, bool doubleClick);

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;
    bool DoPostDraw() override;

    ScreenObjectCommonTagRef& Common() { return m_common; }

private:
    ScreenObjectCommonTagRef m_common;
};

// Object type 1003: only a frame style, placed by its header.
class FrameObject final : public ScreenObjectBaseWithTagRef {
public:
    FrameObject(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                DisplayableValue* tagRefHolder, const ControlDefaults& style);
};
