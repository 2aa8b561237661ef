// The project file as start-up opens it: found in "appl/", its common file header checked, its
// 656-byte project header read; then the sections the shell reads itself: the tag name table,
// the two other name tables and the system-message settings, and the names the header points
// at. The input is the whole project file.

#include "application/ProjectDeserializer.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "project/ProjectFileLocator.h"
#include "project/ProjectRoot.h"
#include "shell/ProjectNameTable.h"
#include "utility/Exceptions.h"

HMI_FUZZ_TARGET(project_file)
{
    static const std::string folder = (Fuzz::ScratchFolder() / "projfile").string() + "/";
    Fuzz::WriteScratchFile("projfile/appl/Fuzz@Local.vpj", data, size);
    ProjectFileLocator locator(folder, "Local");
    try {
        if (!locator.Open()) {
            return;
        }
    } catch (const ShutDownError&) {
        // A damaged file header stops the runtime with its system message.
        return;
    }
    const ProjectSectionHeader& header = locator.Header();
    ProjectStream& stream = locator.Stream();
    ProjectNameTable tagNames;
    ProjectNameTable tableA;
    ProjectNameTable tableB;
    ReadRecordArray(tagNames, stream, header.U32(292), header.U32(296));
    ReadRecordArray(tableA, stream, header.U32(480), header.U16(478));
    ReadRecordArray(tableB, stream, header.U32(428), header.U16(432));
    for (const uint32_t offset : {180u, 416u}) {
        const uint32_t id = header.U32(offset);
        const std::string& text = tagNames.Find(id);
        const auto [pointer, length] = tagNames.GetText(id);
        Fuzz::Check(length == text.size(), "a name's length is its text's");
        (void)pointer;
    }
    SystemMessageSettings settings;
    ReadEightByteSection(settings, stream, header.U32(352), header.U16(356));
}
