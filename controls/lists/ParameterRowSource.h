#pragma once
// Paints the rows of a parameter list: finds each visible row from the one painted before it
// (a page costs one walk over the rows, not one per row), and draws its picture, id,
// description (line by line) and value in the normal or the locked style.

#include "controls/lists/ListRowSource.h"

#include <cstdint>
#include <string>

class ParameterList;
struct ParameterDefinition;
class CGUIRect;

class ParameterRowSource final : public ListRowSource {
public:
    // Selection marking: 1 exchanged colours, 0 lines above and below, other values none.
    ParameterRowSource(ParameterList& list, uint8_t marking) : m_list(list), m_marking(marking) {}

    void BeginPaint() override { m_cursor = -1; }
    void PaintRow(int index, bool selected, ListRowEntry& entry) override;
    int Count() const override;

private:
    void DrawCell(const CGUIRect& cell, const std::string& text, bool locked, uint32_t colour) const;

    ParameterList& m_list;
    uint8_t m_marking;
    int m_cursor = -1;
};
