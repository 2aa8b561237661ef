#pragma once
// The communication configuration: "comm.ini" in the project's "appl/" folder. One section
// [CommN] per communication index N with its driver and settings (see ARCHITECTURE.md).
// A missing file is an empty configuration. Open checks the whole file; an unknown section or
// key, a duplicate, or a line that is not "key=value" throws TBX::Exception.

#include "platform/lq/TbxCreator.h"
#include "platform/lq/TbxTypes.h"

#include <map>
#include <memory>
#include <string>

namespace TBX {

class ZeduVadidar {
public:
    void Open(const std::string& path);

    // Throws Exception when the file has no section for the communication.
    std::shared_ptr<CreatorAbs> GetCreator(unsigned index) const;
    // Never throws: no section, or bad values, give {false, 0}.
    DateTimeCreatorRow GetDateTimeCreator(unsigned index) const;
    // Never throws: no section gives the defaults.
    ConfigFile::CommParameters GetParameters(unsigned index) const;
    // 1 sim, 2 modbus-tcp, 0 otherwise.
    unsigned GetCommTypeID(unsigned index) const;

    // The keys a section of that driver may hold (an unknown driver: every key).
    static bool IsKnownKey(const std::string& driver, const std::string& key);

private:
    std::map<unsigned, std::map<std::string, std::string>> m_sections;
};

} // namespace TBX
