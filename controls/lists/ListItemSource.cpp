/*
 * Holds the shared text storage of list sources, its ordering and the fallback colours. A source
 * is filled with AddItem, sorted if wanted, and then told its item count, which is kept apart from
 * the stored texts. Colours come from the owning list while there is one, otherwise from fixed
 * defaults.
 */
#include "controls/lists/ListItemSource.h"

#include "controls/lists/ListControl.h"
#include "utility/StringUtilities.h"

#include <algorithm>
#include <cstring>

int CompareListTexts(const std::string& a, const std::string& b)
{
    const std::string la = KTN::Utility::StringToLower(a);
    const std::string lb = KTN::Utility::StringToLower(b);
    const std::size_t n = std::min(la.size(), lb.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned so that bytes from 0x80 up sort after ASCII even where char is
        // signed.
        const auto ca = static_cast<unsigned char>(la[i]);
        const auto cb = static_cast<unsigned char>(lb[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    // Reached when the common start is equal: "Pump" against "pump2" matches over four bytes, and
    // the shorter gives -1.
    return la.size() == lb.size() ? 0 : (la.size() < lb.size() ? -1 : 1);
}

std::uint32_t ListItemSource::TextColour(int) const
{
    return m_owner != nullptr ? m_owner->ResolvedTextColour() : kDefaultText;
}

std::uint32_t ListItemSource::BackgroundColour(int) const
{
    return m_owner != nullptr ? m_owner->ResolvedBackgroundColour() : kDefaultBackground;
}

void ListItemSource::SortItems(int mode)
{
    if (mode < 0) {
        return;
    }
    const bool ascending = mode > 0;
    // Both directions use a strict comparison, as std::sort requires. The sort is not stable, so
    // texts differing only in case may end up in either order.
    std::sort(m_texts.begin(), m_texts.end(), [ascending](const std::string& a, const std::string& b) {
        const int order = CompareListTexts(a, b);
        return ascending ? order < 0 : order > 0;
    });
}

const std::string& ListItemSource::ItemAt(int index) const
{
    // Static, so that the returned reference stays valid after the call for an index out of range.
    static const std::string empty;
    return index >= 0 && index < static_cast<int>(m_texts.size()) ? m_texts[static_cast<std::size_t>(index)] : empty;
}

TextListSource::TextListSource(std::vector<std::string> texts, int sortMode) : ListItemSource(nullptr, 1, 0)
{
    for (std::string& text : texts) {
        AddItem(std::move(text));
    }
    SortItems(sortMode);
    // The base was constructed with a count of 0; without this call the list would show no rows
    // although the texts are stored.
    SetItemCount(static_cast<int>(Texts().size()));
}

std::string TextListSource::ItemText(int index, int) const { return ItemAt(index); }
