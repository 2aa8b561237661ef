/*
 * Loads the communication settings from an INI file into a map from communication index to
 * key/value pairs and answers queries from that map. Open parses and checks every section before
 * it replaces m_sections, so the getters work on what the last successful Open left, or on nothing
 * after a failed one. GetCreator throws for an index without a section, while the other getters
 * fall back to an empty parameter set whose Get supplies the defaults. The class takes no lock, so
 * callers must keep Open from overlapping with the getters on the same object.
 */
#include "platform/lq/ZeduVadidar.h"

#include "platform/lq/Diagnostics.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <fstream>
#include <set>

namespace TBX {

namespace {

const std::set<std::string>& CommonKeys()
{
    static const std::set<std::string> keys = {
        "Driver", "Name", "Addressing", "LifeTimeCycle", "StartupErrorDisableTime", "DateTimeEnabled",
        "DateTimeWords", "DefaultPollMs", "CycleUnitMs", "ConnectFailConfirm", "Kind", "Options",
        "ReconnectMinMs", "ReconnectMaxMs",
    };
    return keys;
}

const std::set<std::string>& ModbusKeys()
{
    static const std::set<std::string> keys = {
        "Host", "Port", "UnitId", "ConnectTimeoutMs", "ResponseTimeoutMs", "ByteTimeoutMs", "Retries",
        "MaxReadRegisters", "MaxReadBits", "MaxWriteRegisters", "MaxWriteBits", "MaxGap", "WordOrder", "ByteSwap",
        "StringByteOrder",
    };
    return keys;
}

const std::set<std::string>& SimKeys()
{
    static const std::set<std::string> keys = {"Areas", "Triangle"};
    return keys;
}

// "Comm" followed by a decimal index 0-254 without leading zeros.
bool ParseSectionName(const std::string& name, unsigned& index)
{
    // Four letters plus one to three digits make 5 to 7 characters. The upper bound also keeps the
    // sum below at 999 or less, so it cannot overflow.
    if (name.size() < 5 || name.compare(0, 4, "Comm") != 0 || name.size() > 7) {
        return false;
    }
    const std::string digits = name.substr(4);
    // "Comm0" passes but "Comm07" does not; otherwise it would name the same index as "Comm7".
    if (digits.size() > 1 && digits[0] == '0') {
        return false;
    }
    unsigned value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Three digits can exceed the range: "Comm254" passes, "Comm255" does not. The output is
    // written only on success.
    if (value > 254) {
        return false;
    }
    index = value;
    return true;
}

// Accepts exactly "0" or "1"; for other text, the empty string included, it returns false and
// leaves the output untouched.
bool ParseFlag(const std::string& text, bool& out)
{
    if (text == "0" || text == "1") {
        out = text == "1";
        return true;
    }
    return false;
}

} // namespace

bool ZeduVadidar::IsKnownKey(const std::string& driver, const std::string& key)
{
    if (CommonKeys().count(key)) {
        return true;
    }
    if (driver == "modbus-tcp") {
        return ModbusKeys().count(key) != 0;
    }
    if (driver == "sim") {
        return SimKeys().count(key) != 0;
    }
    // A driver name other than these two, including the empty one Open passes when a section has
    // no Driver key, may use the keys of both drivers. Only a key found in none of the three sets
    // is refused.
    return ModbusKeys().count(key) != 0 || SimKeys().count(key) != 0;
}

void ZeduVadidar::Open(const std::string& path)
{
    // Cleared first, so that neither a missing file nor an exception further down leaves settings
    // from an earlier Open in force.
    m_sections.clear();
    std::ifstream stream(path);
    if (!stream) {
        return; // no file: no communication settings
    }
    boost::property_tree::ptree tree;
    try {
        boost::property_tree::read_ini(stream, tree);
    } catch (const boost::property_tree::ini_parser_error& error) {
        throw Exception("comm.ini: " + error.message() + " (line " + std::to_string(error.line()) + ")");
    }
    std::map<unsigned, std::map<std::string, std::string>> sections;
    for (const auto& [name, section] : tree) {
        // The parser puts a key that stands before the first section header at the top level of
        // the tree, as a node with data and no children. A section is the opposite: children and
        // no data.
        if (section.empty() && !section.data().empty()) {
            throw Exception("comm.ini: key '" + name + "' outside a section");
        }
        unsigned index = 0;
        if (!ParseSectionName(name, index)) {
            throw Exception("comm.ini: unknown section [" + name + "]");
        }
        if (sections.count(index)) {
            throw Exception("comm.ini: duplicate section [" + name + "]");
        }
        std::map<std::string, std::string> values;
        for (const auto& [key, value] : section) {
            values[key] = value.get_value<std::string>();
        }
        // The driver is looked up in the finished map because it decides which keys are allowed,
        // and it may stand anywhere in its section.
        const auto driver = values.find("Driver");
        const std::string driverName = driver == values.end() ? std::string() : driver->second;
        for (const auto& [key, value] : values) {
            if (!IsKnownKey(driverName, key)) {
                throw Exception("comm.ini: unknown key '" + key + "' in [" + name + "]");
            }
        }
        sections[index] = std::move(values);
    }
    // Reached only when all sections have passed, so a bad section never leaves a half-filled
    // configuration behind.
    m_sections = std::move(sections);
}

std::shared_ptr<CreatorAbs> ZeduVadidar::GetCreator(unsigned index) const
{
    const auto it = m_sections.find(index);
    if (it == m_sections.end()) {
        throw Exception("comm.ini: no section [Comm" + std::to_string(index) + "] for communication " +
                        std::to_string(index));
    }
    return std::make_shared<CommCreator>(index, ConfigFile::CommParameters(it->second));
}

DateTimeCreatorRow ZeduVadidar::GetDateTimeCreator(unsigned index) const
{
    const ConfigFile::CommParameters parameters = GetParameters(index);
    DateTimeCreatorRow row;
    bool enabled = false;
    const std::string words = parameters.Get("DateTimeWords");
    // Absent keys read as "0" through the defaults of Get, so a communication without a section
    // gets a disabled row without a message. Only a value that is present and wrong is logged, and
    // it yields the untouched row instead of an exception.
    if (!ParseFlag(parameters.Get("DateTimeEnabled"), enabled)) {
        lq::Diagnostics::Write("Comm", "comm.ini [Comm" + std::to_string(index) + "]: DateTimeEnabled must be 0 or 1");
        return row;
    }
    if (words != "0" && words != "1" && words != "2" && words != "4") {
        lq::Diagnostics::Write("Comm", "comm.ini [Comm" + std::to_string(index) + "]: DateTimeWords must be 0, 1, 2 or 4");
        return row;
    }
    row.enabled = enabled;
    // The check above leaves a single digit, so subtracting '0' converts it: "4" gives 4.
    row.wordCount = static_cast<std::uint32_t>(words[0] - '0');
    return row;
}

ConfigFile::CommParameters ZeduVadidar::GetParameters(unsigned index) const
{
    const auto it = m_sections.find(index);
    return it == m_sections.end() ? ConfigFile::CommParameters() : ConfigFile::CommParameters(it->second);
}

unsigned ZeduVadidar::GetCommTypeID(unsigned index) const
{
    // Driver has no default, so a missing section or key reads as an empty string and ends in 0.
    const std::string driver = GetParameters(index).Get("Driver");
    if (driver == "sim") {
        return 1;
    }
    if (driver == "modbus-tcp") {
        return 2;
    }
    return 0;
}

std::string ConfigFile::CommParameters::Get(const std::string& key) const
{
    // A key the section holds wins even when its value is empty; the defaults apply only to an
    // absent key. A key found in neither place gives an empty string.
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        return it->second;
    }
    static const std::map<std::string, std::string> defaults = {
        {"LifeTimeCycle", "10"}, {"DateTimeEnabled", "0"}, {"DateTimeWords", "0"}, {"Addressing", "numeric"},
        {"Kind", "0"},           {"Options", "0"},
    };
    const auto fallback = defaults.find(key);
    return fallback == defaults.end() ? std::string() : fallback->second;
}

} // namespace TBX
