// The project model's section readers on a whole project file, each at the place and with the
// count its header gives, in the order of a project read: screen names, image sequences,
// keyboards, display formats and their groups, parameter definitions, help entries, tag display
// formats, special-function permissions, the user-management settings, the user groups and the
// dynamic-password tags; then a few look-ups over what was read. The input is the whole project file.

#include "factory/FactoryVRN.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "project/ProjectModelSectionReaders.h"
#include "project/ProjectRoot.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"

#include <cstring>

namespace {

namespace Slot = ProjectHeaderLayout::Slot;

void ReadSections(ProjectRoot& root, ProjectStream& stream, const ProjectSectionHeader& header)
{
    ProjectModelSectionReaders readers;
    const auto count16 = [&header](const ProjectHeaderLayout::SectionSlot& slot) {
        return static_cast<uint16_t>(header.Count(slot));
    };
    readers.ReadScreenNameTable(root, stream, header.Position(Slot::ScreenNameTable), count16(Slot::ScreenNameTable));
    readers.ReadWordListSection(root, stream, header.Position(Slot::WordList), count16(Slot::WordList));
    readers.ReadKeyboardTable(root, stream, header);
    readers.Read28ByteGroupSection(root, stream, header);
    readers.ReadParameterListTags(root, stream, header);
    readers.Read44ByteSection(root, stream, header.Position(Slot::Records44), count16(Slot::Records44));
    readers.ReadTagReferenceSection(root, stream, header.Position(Slot::TagReferences), header.Count(Slot::TagReferences));
    readers.ReadPairSection(root, stream, header.Position(Slot::PairRecords), count16(Slot::PairRecords));
    readers.ReadCurrentUserSettings(root, stream, header.Position(Slot::UserSettings));
    readers.ReadGroupRights(root, stream, header.Position(Slot::GroupRights));
    readers.ReadDynamicPasswordTags(root, stream, header.Position(Slot::DynamicPassword));
}

void LookUp(ProjectRoot& root)
{
    for (const ParameterDefinition& definition : root.GetParameterListModel()->GetDefinitions()) {
        Fuzz::Check(definition.lockConditions.size() <= ParameterDefinition::MaxConditions &&
                        definition.hideConditions.size() <= ParameterDefinition::MaxConditions,
                    "a parameter keeps at most four conditions of a kind");
        definition.IsVisible();
        definition.IsLocked();
    }
    const FormatTable& formats = *root.GetFormatTable();
    for (std::size_t i = 0; i < formats.selectors.size() && i < 64; ++i) {
        formats.Find(static_cast<uint16_t>(i));
    }
    for (const UserGroupRecords::Group& group : root.GetUserGroups().groups) {
        group.Administers(group.number);
        group.StateBit(0);
    }
    root.GetScreenName(0);
    root.GetHelpEntryTable().GetEntry(0);
}

} // namespace

HMI_FUZZ_TARGET(project_model_sections)
{
    if (size < ProjectSectionHeader::kSize) {
        return;
    }
    const std::string path = Fuzz::WriteScratchFile("model/sections.vpj", data, size);
    ProjectStream stream;
    if (!stream.Open(path)) {
        return;
    }
    ProjectSectionHeader header;
    std::memcpy(header.Data(), data, ProjectSectionHeader::kSize);
    static const std::shared_ptr<Factory::VRN> factory = Factory::VRN::Create(0);
    uint32_t word = 0;
    ProjectRoot root(false, false, false, false, factory, nullptr, nullptr, nullptr, &word);
    ReadSections(root, stream, header);
    LookUp(root);
}
