/*
 * Reads an ignore file into a set of lower-case entries and looks names up in it. Read and
 * Contains lower the case in the same way, which is what makes the comparison ignore it.
 */
#include "userlog/UserLogIgnoreList.h"

#include "utility/StreamFile.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"

bool UserLogIgnoreList::Contains(const std::string& name) const
{
    return entries.count(KTN::Utility::StringToLower(name)) != 0;
}

UserLogIgnoreList UserLogIgnoreList::Read(const std::string& path)
{
    UserLogIgnoreList list;
    KTN::Utility::StreamFile file;
    if (!file.Open(path, KTN::Utility::StreamFile::ModeRead)) {
        return list;
    }
    list.read = true;
    std::size_t taken = 0;
    std::string text;
    while (file.ReadLine(text)) {
        std::size_t start = 0;
        for (;;) {
            // A text from ReadLine may still hold lone LFs, so it is split again: "a\nb" gives the
            // entries "a" and "b".
            const std::size_t end = text.find('\n', start);
            list.entries.insert(KTN::Utility::StringToLower(text.substr(start, end - start)));
            // Counts lines, not distinct entries, so repeated names use up the limit too.
            if (++taken > MaxLines) {
                SystemMessage::PostError("Too many ignore entries", SystemMessage::Action::None);
                return list;
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    }
    return list;
}
