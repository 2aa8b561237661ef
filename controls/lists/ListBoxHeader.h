#pragma once
// The parts of a dropdown list box: the header that shows the selected text with the drop button
// and opens or closes the list when touched, and the invisible catcher over the container that
// closes an open dropdown when the operator touches anywhere else. GUI thread only.

#include "controls/lists/ListPainting.h"
#include "objects/core/ScreenObjectBases.h"

#include <memory>

class ListBox;
class ListBoxList;
class TextInterface;

class ListBoxHeader final : public ScreenObjectBase {
public:
    ListBoxHeader(ListBox& box, ListBoxList& list, uint8_t frameKind, const ControlDefaults& frameStyle,
                  const ListRowStyle& closed, const ListRowStyle& open, bool noButton);
    ~ListBoxHeader() override;

    bool DoClick(int32_t x, int32_t y) override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool DoDraw() override;
    // The header draws its frame and button itself.
    bool DrawDecorations() override { return false; }
    // The header takes the list box's size.
    void Layout();

    int32_t ButtonWidth() const { return m_buttonWidth; }
    int32_t Inset() const { return m_inset; }
    const TextInterface* Text() const { return m_text.get(); }

private:
    void DrawText(const ListRowStyle& style);

    ListBox& m_box;
    ListBoxList& m_list;
    int32_t m_inset = 0;
    int32_t m_buttonWidth = 0;
    uint8_t m_frameKind;
    bool m_noButton;
    ListRowStyle m_closed;
    ListRowStyle m_open;
    std::unique_ptr<TextInterface> m_text;
};

class ListBoxCatcher final : public ScreenObjectBase {
public:
    ListBoxCatcher(ListBox& box, const CGUIRect& rect);
    ~ListBoxCatcher() override;
    bool DoClick(int32_t x, int32_t y) override;
    bool OnButtonDown(int32_t x, int32_t y) override;
    bool DoDraw() override { return false; }

private:
    ListBox& m_box;
};
