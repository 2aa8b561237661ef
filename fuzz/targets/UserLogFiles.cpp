// The files of the user action log that come from outside: the two ignore lists, read at start
// as the log reads them, and an existing log file that the log continues (whatever a crash, a
// kill or another program left in it). The input's first byte picks which.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"

#include "userlog/UserLogFileTail.h"
#include "userlog/UserLogIgnoreList.h"
#include "utility/StreamFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ReadIgnoreList(const uint8_t* data, size_t size)
{
    const std::string path = Fuzz::WriteScratchFile("userlog/data/ignoretag.txt", data, size);
    const UserLogIgnoreList list = UserLogIgnoreList::Read(path);
    // A big-endian UTF-16 mark is refused: the list is then empty.
    Fuzz::Check(list.read || list.entries.empty(), "an unread list ignores nothing");
    Fuzz::Check(list.entries.size() <= UserLogIgnoreList::MaxLines + 1, "at most 1001 entries are taken");
    for (const std::string& entry : list.entries) {
        Fuzz::Check(std::none_of(entry.begin(), entry.end(), [](char c) { return c >= 'A' && c <= 'Z'; }),
                    "entries are compared in lower case");
        Fuzz::Check(list.Contains(entry), "every entry is found");
    }
}

void ContinueLogFile(const uint8_t* data, size_t size)
{
    const std::string path = Fuzz::WriteScratchFile("userlog/LINE4_2019-03-07_000.csv", data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);
    if (!UserLogEndTornLine(path)) {
        return;
    }
    UserLogCountDataLines(path);
    KTN::Utility::StreamFile file;
    if (!file.Open(path, KTN::Utility::StreamFile::ModeUpdate | KTN::Utility::StreamFile::ModeAppend)) {
        return;
    }
    const bool utf16 = file.IsUtf16();
    const bool written = file.WriteText("2019-03-07 10:00:00\tuser\t<Info>\t<next line>\r\n") && file.Close();
    const std::string after = FileBytes(path);
    Fuzz::Check(after.compare(0, before.size(), before) == 0, "nothing of the file is lost");
    if (!written) {
        return;
    }
    const std::string line = utf16 ? std::string("<\0n\0e\0x\0t\0 \0l\0i\0n\0e\0>\0\r\0\n\0", 26) : "<next line>\r\n";
    Fuzz::Check(after.size() >= line.size() && after.compare(after.size() - line.size(), line.size(), line) == 0,
                "the new line ends the file");
    const std::string lineEnd = utf16 ? std::string("\r\0\n\0", 4) : "\r\n";
    const std::size_t lineStart = after.rfind(utf16 ? std::string("2\0000\0001\0009\0-\0", 10) : "2019-");
    const std::size_t mark = utf16 ? 2 : (after.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0);
    Fuzz::Check(lineStart != std::string::npos &&
                    (lineStart == mark || after.compare(lineStart - lineEnd.size(), lineEnd.size(), lineEnd) == 0),
                "the new line starts on a line of its own");
}

} // namespace

HMI_FUZZ_TARGET(user_log_files)
{
    if (size == 0) {
        return;
    }
    if ((data[0] & 1) == 0) {
        ReadIgnoreList(data + 1, size - 1);
    } else {
        ContinueLogFile(data + 1, size - 1);
    }
}
