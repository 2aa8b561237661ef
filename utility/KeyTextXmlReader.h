#pragma once
// Reader of the system key text file "syskeytext.xml": its version, the "data" texts and the
// key entries of the sections the caller names. Reads forward only, like XmlConfigReader.
// Failures are bool results; ErrorText() says what went wrong last.

#include "utility/XmlPullParser.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KTN::Utility {

class KeyTextXmlReader {
public:
    static std::unique_ptr<KeyTextXmlReader> Create();
    // Closes and deletes the reader.
    static void Release(std::unique_ptr<KeyTextXmlReader>& holder);

    KeyTextXmlReader() = default;
    virtual ~KeyTextXmlReader();
    KeyTextXmlReader(const KeyTextXmlReader&) = delete;
    KeyTextXmlReader& operator=(const KeyTextXmlReader&) = delete;

    // False when a file is already open. Opens the file and reads its "fileversion" element
    // ("major" and "minor" in any order); true only when both are above 0. A failed open
    // leaves the reader closed.
    virtual bool Open(const std::string& path);
    virtual void Close();
    // The next "data" element, whose first two attributes must be "id" and "text".
    virtual bool ReadData(int32_t& id, std::string& text);
    // The next element of this name, whose first five attributes must be "id" and "K200" to
    // "K203". The four texts start empty.
    virtual bool ReadKeyEntry(const std::string& elementName, int32_t& id, std::string& k200, std::string& k201,
                              std::string& k202, std::string& k203);

    bool IsOpen() const { return m_parser != nullptr; }
    const std::string& ErrorText() const { return m_error; }
    // After a failed open: the file as the message that it cannot be read names it (for a
    // malformed file with the line and the fault).
    const std::string& UnreadableFileText() const { return m_unreadable; }

private:
    bool Fail(std::string text);

    std::unique_ptr<XmlPullParser> m_parser;
    std::string m_error;
    std::string m_unreadable;
};

} // namespace KTN::Utility
