/*
 * Answers a recipe list's cell texts and row colours by asking the list anew on each call, so
 * nothing but the last text is kept here.
 */
#include "objects/periphery/RecipeEntryTextSource.h"

#include "objects/core/ScreenObjectCommon.h"
#include "platform/kit/CGUIObject.h"

RecipeEntryTextSource::RecipeEntryTextSource(const RecipeEntryListAbs& list, uint32_t textColour,
                                             uint32_t backgroundColour)
    : ColourSource(&list.GetListCommon(), textColour, backgroundColour), m_list(list)
{
}

const std::string& RecipeEntryTextSource::GetCellText(int32_t row, int32_t column)
{
    // One buffer serves all cells: the returned reference changes with the next call.
    m_cellText.clear();
    RecipeEntryRecord record;
    if (!m_list.GetEntryRecord(row, record)) {
        return m_cellText;
    }
    if (column == 0) {
        m_cellText = record.isProtected ? "*" : " ";
    } else if (column == 1) {
        m_cellText = std::to_string(record.value);
    } else {
        m_cellText = record.name;
    }
    return m_cellText;
}

uint32_t RecipeEntryTextSource::GetTextColour(int32_t row) const
{
    uint32_t colour = 0;
    return m_list.GetRowColour(row, colour) ? colour : ColourSource::GetTextColour();
}

uint32_t RecipeEntryTextSource::GetBackgroundColour(int32_t) const
{
    const ScreenObjectCommon& common = m_list.GetListCommon();
    const CGUIObject* kit = common.GetOwner();
    // The state's value replaces the background only if the list has a kit object, that object is
    // disabled and the state is of kind 1; the row plays no part.
    if (kit != nullptr && kit->Disabled && common.IsStateKind1()) {
        return static_cast<uint32_t>(common.CurrentStateValue());
    }
    return ColourSource::GetBackgroundColour();
}
