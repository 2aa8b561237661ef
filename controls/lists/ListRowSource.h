#pragma once
// What the list engine asks of a list's items: how many there are and how one row, an arrow row
// and the start of a paint pass are drawn. Each list control supplies its own source; the engine
// owns it.

#include <memory>

class CGUIObject;
class TextInterface;

// One row object of the visible area with the text object that shows its item (made on first
// use) and whether that text scrolls when it is too wide.
struct ListRowEntry {
    CGUIObject* row = nullptr;
    std::unique_ptr<TextInterface> text;
    bool scrollingText = false;
};

class ListRowSource {
public:
    virtual ~ListRowSource() = default;
    virtual void BeginPaint() {}
    virtual void PaintRow(int index, bool selected, ListRowEntry& entry) = 0;
    virtual void PaintArrow(bool up, CGUIObject& arrow)
    {
        (void)up;
        (void)arrow;
    }
    virtual int Count() const = 0;
    // Whether the selected row's text may scroll when it is wider than its row.
    bool ScrollsSelectedText() const { return m_scrollText; }

protected:
    ListRowSource() = default;
    explicit ListRowSource(bool scrollText) : m_scrollText(scrollText) {}

private:
    bool m_scrollText = false;
};
