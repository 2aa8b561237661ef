#pragma once
// The common member of objects with a tag of their own (the value they show or set): it holds
// that tag's displayable value, binds it, runs the helper when it changes, and lets a keyboard
// push a temporary holder over it while it edits the value in place.

#include "objects/core/ScreenObjectCommon.h"

class ScreenObjectCommonTagRef : public ScreenObjectCommon {
public:
    // Takes the holder over (deleted with the member) and binds its tag.
    ScreenObjectCommonTagRef(CGUIObject* owner, TagBinderAbs* tagBinder, DisplayableValue* holder, bool touchable,
                             bool longClickMode, bool doubleClickMode);
    ~ScreenObjectCommonTagRef() override;

    void Refresh(DataModel::DataAbs* changed) override;
    void RunHelperIfVisible(intptr_t a, intptr_t b) override;
    DisplayableValue* GetTagRef() const override { return m_tagRef; }
    DisplayableValue* GetPreviousTagRef() const override { return m_previousTagRef; }
    // The pushed holder is never deleted by the member; the previous tag stays bound.
    void PushTagRef(DisplayableValue* holder);
    void PopTagRef();
    virtual void ShowEditValue(DisplayableValue*) {}
    virtual void EndShowEditValue() {}
    bool IsFormatStale() const;
    // The frame object also refreshes its page's texts after the helper.
    void SetRefreshTextsWithHelper(bool on) { m_refreshTexts = on; }

private:
    DisplayableValue* m_tagRef;
    DisplayableValue* m_previousTagRef = nullptr;
    bool m_ownsTagRef = true;
    bool m_refreshTexts = false;
};
