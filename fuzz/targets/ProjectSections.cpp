// The project sections whose readers take a section's place and count from the header: the tag
// name tree (with every node's path and label), the selection tables (each evaluated over a few
// values, with three tags registered as bounds) and the system-message settings. The input
// starts with the three places and counts; the rest is the file the readers read from.

#include "communication/TagNameTree.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "tags/NumericValue.h"
#include "tags/SelectionTable.h"
#include "tags/TagRegistry.h"

namespace {

void RegisterBoundTags()
{
    TagRegistry::DestroyInstance();
    TagRegistry::Instance().AppendBucket(0, 4);
    for (std::uint32_t id = 0; id < 3; ++id) {
        TagRegistry::Instance().SetValue(
            id, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<std::int32_t>>(static_cast<std::int32_t>(id))));
    }
}

} // namespace

HMI_FUZZ_TARGET(project_sections)
{
    Fuzz::Input input(data, size);
    const std::uint32_t treePosition = input.U32();
    const std::uint16_t treeCount = input.U16();
    const std::uint32_t tablesPosition = input.U32();
    const std::uint32_t tablesCount = input.U16();
    const std::uint32_t settingsPosition = input.U32();
    const std::uint16_t settingsCount = input.U16();
    MemorySectionSource source(input.Rest());

    TagNameTree tree([](std::uint32_t nameRef) { return "n" + std::to_string(nameRef % 97); });
    if (tree.Read(source, treePosition, treeCount)) {
        const std::uint32_t nodes = static_cast<std::uint32_t>(tree.Nodes().size());
        for (std::uint32_t i = 0; i < nodes && i < 64; ++i) {
            tree.GetPath(i);
            tree.GetNodeName(i);
            tree.GetIndexLabel(i % 2 == 0, i);
        }
        tree.GetPath(nodes);
    }

    RegisterBoundTags();
    try {
        SelectionTableSet tables;
        tables.Read(source, tablesPosition, tablesCount);
        const TagValue* selector = TagRegistry::Instance().Find(1);
        for (std::uint16_t position = 0; position < tables.GetCount() && position < 64; ++position) {
            std::uint32_t result = 0;
            tables.Evaluate(position, nullptr, selector, true, result);
            tables.Bind(position, [](TagValue&) {});
            tables.Unbind(position, [](TagValue&) {});
        }
    } catch (const SectionFormatError&) {
        // The section does not fit in the file: the project read fails with this text.
    }
    TagRegistry::DestroyInstance();

    SystemMessageSettingsTable settings;
    ReadEightByteSection(settings, source, settingsPosition, settingsCount);
}
