// A language text file of "appl/lang/": the text tables of each section as a language switch
// loads them, the system-message texts, and the fonts, text-print settings and system keyboard
// the GUI takes from the same file.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "utility/LanguageTextTable.h"
#include "utility/SystemMessageTextTable.h"
#include "utility/XmlConfigReader.h"

namespace {

void ReadGuiSettings(const std::string& path)
{
    KTN::Utility::XmlDocument document;
    if (!document.Load(path)) {
        return;
    }
    uint16_t major = 0;
    uint16_t minor = 0;
    if (!document.ReadFileVersion(major, minor)) {
        return;
    }
    std::string keyboard;
    document.ReadSystemKeyboard(keyboard);
    int32_t id = 0;
    std::string fontName;
    std::string fileName;
    int32_t sizeFactor = 0;
    bool regular = false;
    bool bold = false;
    bool italic = false;
    // Each call reads forward, so the list ends with the file at the latest.
    while (document.ReadFonts(id, fontName, fileName, sizeFactor, regular, bold, italic)) {
    }
    int32_t size = 0;
    document.ReadTextPrint(id, size, bold, italic);
}

} // namespace

HMI_FUZZ_TARGET(language_text)
{
    const std::string path = Fuzz::WriteScratchFile("lang/text.xml", data, size);
    KTN::Utility::TextTable table;
    for (unsigned kind = 0; kind < 3; ++kind) {
        uint32_t count = 0;
        uint32_t lengthSum = 0;
        table.Load(path, kind, kind == 0, false, count, lengthSum);
        Fuzz::Check(count <= table.Size() || kind != 0, "every counted text is in the table");
    }
    uint32_t average = 0;
    table.LoadFiles(path, path, 1, &average);
    table.SystemKeyboardPath();

    SystemMessage::TextTable messages;
    messages.LoadTexts(path, path);
    Fuzz::Check(messages.GetTextCount() == 68, "the message table keeps its size");

    ReadGuiSettings(path);
}
