/*
 * Reads the item pages of an object's record and adds the items they describe to the object. The
 * header's item kind fixes the layout of the pages, so one builder reads them all with the same
 * kind. Before each page it checks that the page's bytes lie within the record, then it sets the
 * page size, reads the styles and adds the items in drawing order. The first page that fails ends
 * the reading, and the items added before it stay.
 */
#include "objects/reading/ItemPageReader.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/pictures/PictureItemReader.h"
#include "objects/reading/SerializedItem.h"
#include "objects/style/FrameStyleHolder.h"
#include "objects/text/TextHolder.h"
#include "objects/text/TextStyle.h"
#include "project/RecordPartReaders.h"
#include "shell/ProjectStream.h"

#include <memory>

namespace {

enum ItemKind : uint8_t { TextPage = 0, FramePage = 1, PicturePage = 2, PictureTextPage = 5, TwoPicturePage = 6 };

// Lives for one ReadItemPages call and holds the stream, object and context by reference, so it
// must not outlive them. `m_last` carries over from page to page.
class ItemPageBuilder {
public:
    ItemPageBuilder(ProjectStream& stream, ScreenObjectCommon& object, const SerializedItemContext& context)
        : m_stream(stream), m_object(object), m_context(context),
          m_editable(context.read.header.TextItemFlag())
    {
    }

    // False when the page could not be read (the file ended, the record ended, or a kind without
    // pages).
    bool ReadPage(uint8_t kind)
    {
        // Checked before the object is touched, so a page that does not fit leaves its page size
        // and items as they were.
        if (!PageFitsInRecord(kind)) {
            return false;
        }
        switch (kind) {
        case TextPage: return ReadTextPage();
        case FramePage: return ReadFramePage();
        case PicturePage:
            m_object.SetPageSize(1);
            return AddPicture();
        case PictureTextPage:
            m_object.SetPageSize(2);
            // The && follows the file's order, picture first. When the text then fails, the
            // picture has already been added and remains the last item.
            return AddPicture() && AddText();
        case TwoPicturePage:
            m_object.SetPageSize(2);
            return AddPicture() && AddPicture();
        default: return false;
        }
    }

    BoundItem* Last() const { return m_last; }

private:
    // A record that carries fewer pages than its kind reads must not take the next record's bytes
    // for its pages.
    bool PageFitsInRecord(uint8_t kind)
    {
        uint64_t bytes = 0;
        switch (kind) {
        case TextPage: bytes = TextStyleRecord::kSize; break;
        case FramePage: bytes = FrameRecord::kSize; break;
        case PicturePage: bytes = ControlStyleRecord::kSize; break;
        case PictureTextPage: bytes = ControlStyleRecord::kSize + TextStyleRecord::kSize; break;
        case TwoPicturePage: bytes = 2 * ControlStyleRecord::kSize; break;
        default: return false;
        }
        uint64_t position = 0;
        // A picture and text page takes 36 + 32 = 68 bytes: at position 1000 it needs a record end
        // of at least 1068, and an end of 1060 refuses it.
        return m_stream.Tell(position) && position + bytes <= m_context.read.recordEnd;
    }

    bool ReadTextPage()
    {
        // One text record yields two items, the frame holder and the text holder, hence a page
        // size of 2.
        m_object.SetPageSize(2);
        TextStyle style;
        if (!CompositeRecord::ReadFromStream(style, m_stream, m_context.environment.fontLookup)) {
            return false;
        }
        Add(std::make_unique<FrameStyleHolder>(&m_object, m_object.GetFrameStyle(), style.backgroundColour,
                                               style.blinkBackgroundColour,
                                               style.Has(TextStyle::kBackgroundBlinks)));
        // The frame holder draws the background; the text is drawn over it.
        style.flags |= TextStyle::kTransparent;
        Add(std::make_unique<TextHolder>(&m_object, m_object.GetFrameStyle(), style, m_editable));
        return true;
    }

    bool ReadFramePage()
    {
        FrameRecord frame;
        if (!CompositeRecord::Read12(frame, m_stream)) {
            return false;
        }
        Add(std::make_unique<FrameStyleHolder>(&m_object, m_object.GetFrameStyle(), frame.colour1.ToArgb(),
                                               frame.colour2.ToArgb(), frame.frameFlag));
        return true;
    }

    bool AddPicture()
    {
        BoundItem* item = ReadPictureItem(m_stream, m_object, m_context);
        if (item == nullptr) {
            return false;
        }
        // The reader hands over a raw pointer; from here the unique_ptr owns the item until the
        // object takes it.
        Add(std::unique_ptr<BoundItem>(item));
        return true;
    }

    bool AddText()
    {
        TextStyle style;
        if (!CompositeRecord::ReadFromStream(style, m_stream, m_context.environment.fontLookup)) {
            return false;
        }
        // Unlike on a text page, no frame holder is added, so the style keeps its own transparency
        // flag.
        Add(std::make_unique<TextHolder>(&m_object, m_object.GetFrameStyle(), style, m_editable));
        return true;
    }

    void Add(std::unique_ptr<BoundItem> item)
    {
        // Taken before the move, which leaves `item` null.
        m_last = item.get();
        m_object.AddBoundItem(std::move(item));
    }

    ProjectStream& m_stream;
    ScreenObjectCommon& m_object;
    const SerializedItemContext& m_context;
    bool m_editable;
    BoundItem* m_last = nullptr;
};

} // namespace

// Answers the last item added, even when a later page failed, and null when none was added, as
// with zero pages or a kind without pages.
BoundItem* ReadItemPages(ProjectStream& stream, ScreenObjectCommon& object, const SerializedItemContext& context,
                         int pages)
{
    ItemPageBuilder builder(stream, object, context);
    const uint8_t kind = context.read.header.itemKind;
    for (int page = 0; page < pages; ++page) {
        if (!builder.ReadPage(kind)) {
            break;
        }
    }
    return builder.Last();
}
