/*
 * Reads the sections of the open project file into the tables the project root holds. The methods
 * share one path: a table reader gets the root's table, the stream and the section's place, fills
 * in a problem text if it fails, and Report turns that into a system message and hands the result
 * on. The place of a section comes either as arguments or from its slot in the project header.
 * Sections that refer to tags look them up in the tag registry, so the tags must be registered
 * before those sections are read. The last function chooses which set of readers the project read
 * uses.
 */
#include "project/ProjectModelSectionReaders.h"

#include "project/ProjectRoot.h"
#include "project/ProjectRootProject.h"
#include "project/ProjectTableReaders.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "tags/TagRegistry.h"
#include "utility/SystemMessagePosters.h"

namespace {
namespace Slot = ProjectHeaderLayout::Slot;

// Turns the registry's exception for a missing bucket into a null pointer, so a table reader can
// test for an unknown tag instead of being thrown out of the middle of its section. Other
// exceptions pass through.
TagValue* FindRegisteredTag(uint32_t tagId)
{
    try {
        return TagRegistry::Instance().Find(tagId);
    } catch (const CannotFindBucket&) {
        return nullptr;
    }
}
} // namespace

// Gives `read` back unchanged, which lets the methods end with this call as their return value.
// The problem text counts only on failure. With an empty one the message falls back to a fixed
// text, for example "Keyboard table: it cannot be read".
bool ProjectModelSectionReaders::Report(bool read, const char* section, const std::string& problem)
{
    if (!read) {
        // The message itself asks for no action; whether the project read goes on is left to the
        // caller, through the returned false.
        SystemMessage::PostError(std::string(section) + ": " + (problem.empty() ? "it cannot be read" : problem),
                                 SystemMessage::Action::None);
    }
    return read;
}

// The tree's Read gives no problem text of its own, so the message is put together here from the
// count, the position and the file size. It is built on success too, and Report then ignores it.
bool ProjectModelSectionReaders::ReadTagNameTree(ProjectRoot& root, ProjectStream& stream, uint32_t position,
                                                 uint16_t count)
{
    // Wraps the stream in the source type the tree reads from; it is needed only for the duration
    // of this call.
    ProjectStreamSource source(stream);
    const bool read = root.GetTagNameTree().Read(source, position, count);
    return Report(read, "Tag name tree",
                  "its " + std::to_string(count) + " nodes at position " + std::to_string(position) +
                      " do not lie inside the file (" + std::to_string(stream.Size()) + " bytes)");
}

// The root must already own its function permissions, since the table is passed by reference from
// the pointer.
bool ProjectModelSectionReaders::ReadPairSection(ProjectRoot& root, ProjectStream& stream, uint32_t position,
                                                 uint16_t count)
{
    std::string problem;
    const bool read = ProjectTables::ReadPairSection(*root.GetFunctionPermissions(), stream, position, count, &problem);
    return Report(read, "Special-function permissions", problem);
}

bool ProjectModelSectionReaders::ReadScreenNameTable(ProjectRoot& root, ProjectStream& stream, uint32_t position,
                                                     uint16_t count)
{
    std::string problem;
    const bool read = ProjectTables::ReadScreenNameTable(root.GetScreenNameTable(), stream, position, count, &problem);
    return Report(read, "Screen name table", problem);
}

// The word lists end up as the root's image sequences, and a failure is reported under that name.
bool ProjectModelSectionReaders::ReadWordListSection(ProjectRoot& root, ProjectStream& stream, uint32_t position,
                                                     uint16_t count)
{
    std::string problem;
    const bool read = ProjectTables::ReadWordListSection(root.GetImageSequences(), stream, position, count, &problem);
    return Report(read, "Image sequences", problem);
}

// The table is made from two header slots, option records and index records, and both go into one
// Read, so a failure in either is reported as a single message. The header's counts are cut to
// sixteen bits.
bool ProjectModelSectionReaders::ReadKeyboardTable(ProjectRoot& root, ProjectStream& stream,
                                                   const ProjectSectionHeader& header)
{
    std::string problem;
    const bool read = root.GetKeyboardTable().Read(
        stream, header.Position(Slot::KeyboardOptionRecords),
        static_cast<uint16_t>(header.Count(Slot::KeyboardOptionRecords)), header.Position(Slot::KeyboardIndexRecords),
        static_cast<uint16_t>(header.Count(Slot::KeyboardIndexRecords)), &problem);
    return Report(read, "Keyboard table", problem);
}

// Takes the whole header instead of one position, so the table reader picks its own slots. It also
// receives the root's configuration pointer, which ApplyProjectServiceSettings treats as possibly
// null.
bool ProjectModelSectionReaders::Read28ByteGroupSection(ProjectRoot& root, ProjectStream& stream,
                                                        const ProjectSectionHeader& header)
{
    std::string problem;
    const bool read =
        ProjectTables::Read28ByteGroupSection(*root.GetFormatTable(), root.GetConfiguration(), stream, header, &problem);
    return Report(read, "Display formats", problem);
}

// Besides its own model, the reader is handed the root's keyboard table and format table, so the
// order in which these sections are read has to be kept in mind when it is changed.
bool ProjectModelSectionReaders::ReadParameterListTags(ProjectRoot& root, ProjectStream& stream,
                                                       const ProjectSectionHeader& header)
{
    std::string problem;
    const bool read = ProjectTables::ReadParameterDefinitions(
        *root.GetParameterListModel(), root.GetKeyboardTable(), root.GetFormatTable(), FindRegisteredTag, stream,
        header.Position(Slot::ParameterListTags), static_cast<uint16_t>(header.Count(Slot::ParameterListTags)),
        &problem);
    return Report(read, "Parameter definitions", problem);
}

bool ProjectModelSectionReaders::ReadCurrentUserSettings(ProjectRoot& root, ProjectStream& stream, uint32_t position)
{
    std::string problem;
    const bool read = ProjectTables::ReadUserSettings(root.GetUserSettings(), stream, position, &problem);
    return Report(read, "User settings", problem);
}

bool ProjectModelSectionReaders::ReadGroupRights(ProjectRoot& root, ProjectStream& stream, uint32_t position)
{
    std::string problem;
    // Captures the root by reference, so it must not be used once the root is gone.
    const auto nameOf = [&root](uint32_t nameId) { return root.GetTagName(nameId); };
    const bool read =
        ProjectTables::ReadUserGroups(root.GetUserGroups(), FindRegisteredTag, nameOf, stream, position, &problem);
    return Report(read, "User groups", problem);
}

// The result of Report is dropped on purpose of the signature: the caller learns of a failure from
// the system message alone.
void ProjectModelSectionReaders::ReadDynamicPasswordTags(ProjectRoot& root, ProjectStream& stream, uint32_t position)
{
    std::string problem;
    const bool read = ProjectTables::ReadDynamicPasswords(root.GetDynamicPasswords(), FindRegisteredTag, stream,
                                                          position, &problem);
    Report(read, "Dynamic passwords", problem);
}

bool ProjectModelSectionReaders::Read44ByteSection(ProjectRoot& root, ProjectStream& stream, uint32_t position,
                                                   uint16_t count)
{
    std::string problem;
    const bool read = ProjectTables::Read44ByteSection(root.GetHelpEntryTable(), stream, position, count, &problem);
    return Report(read, "Help entries", problem);
}

// The count stays 32 bits wide here, unlike the sixteen-bit counts of the other sections.
bool ProjectModelSectionReaders::ReadTagReferenceSection(ProjectRoot& root, ProjectStream& stream, uint32_t position,
                                                         uint32_t count)
{
    std::string problem;
    // The same lookup as FindRegisteredTag, but with a pointer to const: the formats are filed
    // under the tag's address, by which ProjectRoot::FindTagDisplayFormat finds them again, and
    // the tag itself is not changed.
    const auto find = [](uint32_t tagId) -> const TagValue* {
        try {
            return TagRegistry::Instance().Find(tagId);
        } catch (const CannotFindBucket&) {
            return nullptr;
        }
    };
    const bool read =
        ProjectTables::ReadTagReferenceSection(root.GetTagDisplayFormats(), find, stream, position, count, &problem);
    return Report(read, "Tag display formats", problem);
}

// Slot() is the class's own function here, not the namespace alias above, as class scope is
// searched first. It is asked at each call, so readers installed later take effect from the next
// call on; without any, the static readers of this class answer. The caller gets a reference, so
// installed readers must outlive its use.
ProjectSectionReadersAbs& ProjectSectionReadersAbs::Current()
{
    static ProjectModelSectionReaders projectModel;
    ProjectSectionReadersAbs* installed = Slot();
    return installed ? *installed : projectModel;
}
