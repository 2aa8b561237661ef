/*
 * Passes the item source of a selection request to the list box that shows it, whichever of the
 * two comes first. A request offers its source; a dialog list created afterwards takes it in
 * CreateDialogListBox, while a list that already exists gets it through GiveToList. The source has
 * one owner at a time and moves at each step.
 */
#include "controls/lists/DialogListFactory.h"

#include "controls/lists/TextListControl.h"
#include "objects/pictures/PictureItemReader.h"
#include "objects/popups/KeyHostAbs.h"
#include "objects/reading/SerializedItem.h"

void SelectionListHandover::Offer(std::unique_ptr<ListItemSource> source, std::uint8_t listKind, std::uint8_t flag)
{
    m_pending = std::move(source);
    m_listKind = listKind;
    m_flag = flag;
}

std::unique_ptr<ListItemSource> SelectionListHandover::Take() { return std::move(m_pending); }

void SelectionListHandover::GiveToList()
{
    // Without a list the source stays pending, ready for the next list created.
    if (m_pending && m_list != nullptr) {
        m_list->SetSource(std::move(m_pending));
    }
}

MadeControl DialogListFactoryVRN::CreateDialogListBox(const SerializedItemContext& context, KeyHostAbs* host,
                                                      const DialogListRecord& record)
{
    const RecordRect& r = context.read.header.rect;
    std::unique_ptr<ListItemSource> source = m_handover ? m_handover->Take() : nullptr;
    // The list is then built over an empty source, so it has one from the start.
    if (!source) {
        source = std::make_unique<TextListSource>(std::vector<std::string>{});
    }
    // Take moves only the source, so the kind of the same offer can still be read here; 0 is
    // passed on as 1.
    const std::uint8_t kind = m_handover ? m_handover->ListKind() : 0;
    // Null when the host is null or takes no list text.
    auto* target = dynamic_cast<KeyboardListTextTargetAbs*>(host);
    auto* list = new TextListControl(context.parent, context.tagBinder,
                                     CGUIRect(r.FixedX1(), r.FixedY1(), r.FixedX2(), r.FixedY2()), std::move(source),
                                     record.text, record.frameStyle, context.environment.ControlStyle(),
                                     kind == 0 ? 1 : kind, target, TextListControl::kLastColumn);
    list->SetBackgroundPicture(record.control, PictureImagesOf(context.environment),
                               PictureContextOf(context.environment));
    list->SetHandover(m_handover);
    return {&list->Common(), list, true};
}
