#pragma once
// The items of a text list and of the selection-list dialog: texts by item and column, their
// colours and the item to select first. Most sources keep their texts in a sorted list (users,
// groups, printers, files). Made by their owners (user management, printing, the file
// selection) and handed to a list, which owns it from then on. GUI thread only.

#include <cstdint>
#include <string>
#include <vector>

class ListControl;

class ListItemSource {
public:
    static constexpr std::uint32_t kDefaultText = 0xFF000000u;
    static constexpr std::uint32_t kDefaultBackground = 0xFFC0C0C0u;

    virtual ~ListItemSource() = default;
    ListItemSource(const ListItemSource&) = delete;
    ListItemSource& operator=(const ListItemSource&) = delete;

    // The text of an item in a column; empty for an index of -1 or at or beyond the item count.
    virtual std::string ItemText(int index, int column) const = 0;
    // With an owner the owner's colours resolved by it; without, opaque black on light grey.
    virtual std::uint32_t TextColour(int index) const;
    virtual std::uint32_t BackgroundColour(int index) const;
    virtual int InitialIndex() const { return 0; }
    // Reads again what the items show beside their texts (the lock and group marks); the texts
    // stay.
    virtual void Refresh() {}

    int ColumnCount() const { return m_columns; }
    int ItemCount() const { return m_items; }
    // The list that shows the source, or null.
    void SetOwner(ListControl* owner) { m_owner = owner; }
    ListControl* Owner() const { return m_owner; }

    // --- the sorted text list most sources keep ---
    void InitItems() { m_texts.clear(); }
    void AddItem(std::string text) { m_texts.push_back(std::move(text)); }
    // Above 0 ascending, 0 descending, below 0 unsorted; letters compare in ASCII lower case and a
    // text that is the start of another comes first (ascending).
    void SortItems(int mode);
    const std::string& ItemAt(int index) const;
    void DestroyItems() { m_texts.clear(); }

protected:
    ListItemSource(ListControl* owner, int columns, int items) : m_owner(owner), m_columns(columns), m_items(items) {}
    void SetItemCount(int items) { m_items = items; }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    ListControl* m_owner;
    int m_columns;
    int m_items;
    std::vector<std::string> m_texts;
};

// A source of fixed texts of one column (and the empty source the dialog list shows when it was
// opened without one).
class TextListSource final : public ListItemSource {
public:
    explicit TextListSource(std::vector<std::string> texts, int sortMode = -1);
    std::string ItemText(int index, int column) const override;
};

// Compares two texts as the sorted lists do: ASCII lower case, byte by byte over the shorter
// length, the shorter first on an equal start. Negative, 0 or positive.
int CompareListTexts(const std::string& a, const std::string& b);
