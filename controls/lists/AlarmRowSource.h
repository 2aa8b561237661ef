#pragma once
// How one row of the alarm list is painted: the style by the entry's state and severity, the
// row's fill, the date and time, state letter and number drawn in their cells, the alarm text in
// the row's text object, grid lines between the cells of a row of several lines, and the
// highlight of the selected row (inverse colours, lines or a frame).

#include "controls/lists/ListRowSource.h"
#include "platform/kit/EcString.h"

#include <cstdint>
#include <string>
#include <vector>

class AlarmList;
struct TextStyle;
namespace Alarm {
class HistoryEntry;
}

class AlarmRowSource final : public ListRowSource {
public:
    // selectionDisplay: 1 inverse colours, 0 lines or frame, others no highlight; textOffset
    // (16.16) moves the drawn cell texts up.
    AlarmRowSource(AlarmList& list, uint8_t selectionDisplay, bool scrollText, int32_t textOffset)
        : ListRowSource(scrollText), m_list(list), m_textOffset(textOffset), m_selectionDisplay(selectionDisplay) {}

    void BeginPaint() override;
    void PaintRow(int index, bool selected, ListRowEntry& entry) override;
    int Count() const override;

    // The style of an entry's row.
    static std::size_t StyleIndexOf(const Alarm::HistoryEntry& entry);
    // The alarm text as a row of that many lines shows it: with one line every line break,
    // tab and backspace is a blank; with n lines the first n - 2 line feeds stay.
    static std::string RowText(std::string text, int linesPerRow);

    struct RowColours {
        uint32_t fill;
        uint32_t text;
    };
    // A row's fill and text colours from its style's (resolved) colours: a transparent style
    // background shows the list's; a selected row of inverse colours is filled with the text
    // colour and writes in the background's, or in the text's complement when that is transparent.
    static RowColours ColoursOf(uint32_t text, uint32_t background, uint32_t listBackground, bool inverse);

private:
    // The date and time, state and number texts of the entries painted in the last two passes:
    // a drag repaints every row on every frame, mostly with entries shown a frame before, if
    // perhaps in another row.
    struct CellTexts {
        uint32_t time = 0;
        uint16_t number = 0;
        uint8_t state = 0;
        bool system = false;
        unsigned serial = 0;
        unsigned pass = 0;
        EcString dateTime, stateLetter, numberText;
    };
    const CellTexts& CellsOf(const Alarm::HistoryEntry& entry);

    AlarmList& m_list;
    std::vector<CellTexts> m_cells;
    unsigned m_pass = 0;
    int32_t m_textOffset;
    uint8_t m_selectionDisplay;
};
