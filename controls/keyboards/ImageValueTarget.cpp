/*
 * Lets a value binding write a picture's page caption and place a cursor in its text item. Both
 * adapters hold plain references, so the child and the text item must outlive each use of them. An
 * update of the observed value runs the child's helper.
 */
#include "controls/keyboards/ImageValueTarget.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/pictures/PictureObject.h"
#include "objects/text/TextHolder.h"

#include <limits>

std::string TextHolderCursor::GetText() const { return m_item.GetText(); }

void TextHolderCursor::ShowCursor(bool shown) { m_item.ShowCursor(shown); }

void TextHolderCursor::SetCursor(std::size_t characterIndex, int line)
{
    // Clamped before the narrowing: an index of 2147483648 would otherwise turn negative; here it
    // becomes 2147483647.
    const std::size_t largest = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    m_item.SetCursor(static_cast<int32_t>(characterIndex < largest ? characterIndex : largest), line);
}

std::optional<std::size_t> TextHolderCursor::PlaceCursorAt(int32_t x, int32_t y)
{
    int32_t index = 0;
    int32_t line = 0;
    // A negative index counts as no hit, since the cast below would turn -1 into a huge position.
    if (!m_item.PlaceCursorAt(x, y, index, line) || index < 0) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(index);
}

CGUIObject* ImageValueTarget::GetKitObject() const { return m_child.GetKitObject(); }

void ImageValueTarget::SetPageText(uint32_t page, const std::string& text)
{
    if (auto* image = dynamic_cast<ImageObject*>(m_child.GetKitObject())) {
        image->SetPageText(page, text);
    }
}

CursorTextItem* ImageValueTarget::LastTextItemOfFirstPage()
{
    auto* common = dynamic_cast<ScreenObjectCommon*>(&m_child);
    // A child without the common base, or one whose last item is no text, ends as null here.
    auto* text = common != nullptr ? dynamic_cast<TextHolder*>(common->LastItemOfPage(0)) : nullptr;
    if (text == nullptr) {
        return nullptr;
    }
    // The page's items may have been read again: the adapter follows the item.
    if (!m_cursorItem || &m_cursorItem->Item() != text) {
        m_cursorItem = std::make_unique<TextHolderCursor>(*text);
    }
    return m_cursorItem.get();
}

void ImageValueTarget::OnUpdate(DataModel::DataAbs*)
{
    if (auto* common = dynamic_cast<ScreenObjectCommon*>(&m_child)) {
        common->CallHelper();
    }
}
