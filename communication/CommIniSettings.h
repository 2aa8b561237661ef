#pragma once
// The communication override settings of one pass that creates the communications. The
// communications set-up makes a new one for each pass and asks it, per communication, for a
// serial interface override. Nothing fills it yet, so it answers that there is none.

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <optional>
#include <string>

class CommIniSettings {
public:
    CommIniSettings() = default;
    ~CommIniSettings() = default;
    CommIniSettings(const CommIniSettings&) = delete;
    CommIniSettings& operator=(const CommIniSettings&) = delete;

    std::optional<std::string> FindSerialInterfaceOverride(std::uint8_t communicationIndex) const;

    const boost::property_tree::ptree& Settings() const { return m_settings; }
    const std::string& FileName() const { return m_fileName; }

private:
    boost::property_tree::ptree m_settings;
    std::string m_fileName;
};
