#pragma once
// The creator of one communication: it turns the communication's "comm.ini" section into the
// property bag the manager creates the communication from, and the project's PLC addresses into
// address bags for the communication's driver.

#include "platform/lq/PropertyBag.h"
#include "platform/lq/TagAddress.h"
#include "platform/lq/TbxTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TBX {

class CreatorAbs {
public:
    virtual ~CreatorAbs() = default;
    // The creation bag: every key of the section, plus CommIndex, ProjectWord16, DataDirectory,
    // ProjectDirectory and UngracefulShutdown. Throws BadConversion for a bad number and
    // Exception for a bad choice.
    virtual std::shared_ptr<lq::Utility::CommunicationProperties> CreateProperties(
        const ConfigFile::CommParameters& parameters) = 0;
    // Address bags; empty when the driver cannot use the address (the reason is logged).
    virtual std::shared_ptr<lq::Core::TagAddress::Bag> ConvertAddress(const VpjPlcAddressSymbolic& address) = 0;
    virtual std::shared_ptr<lq::Core::TagAddress::Bag> ConvertAddress(const NumericTagAddress& address) = 0;
    // True: addresses are handed over as NumericTagAddress; false: as VpjPlcAddressSymbolic.
    virtual bool IsNumericAddressing() const = 0;
    // A serial interface override; our drivers have no serial interface and ignore it.
    virtual void SetSerialInterfaceOverride(const std::string& parameter) = 0;
    virtual void SetProjectWord16(std::uint32_t value) = 0;
    virtual void SetDataDirectory(const std::string& path) = 0;
    virtual void SetProjectDirectory(const std::string& path) = 0;
    virtual void SetUngracefulShutdown(bool ungraceful) = 0;
};

// The creator for our drivers ("sim", "modbus-tcp").
class CommCreator final : public CreatorAbs {
public:
    CommCreator(unsigned index, ConfigFile::CommParameters section);

    std::shared_ptr<lq::Utility::CommunicationProperties> CreateProperties(
        const ConfigFile::CommParameters& parameters) override;
    std::shared_ptr<lq::Core::TagAddress::Bag> ConvertAddress(const VpjPlcAddressSymbolic& address) override;
    std::shared_ptr<lq::Core::TagAddress::Bag> ConvertAddress(const NumericTagAddress& address) override;
    bool IsNumericAddressing() const override;
    void SetSerialInterfaceOverride(const std::string& parameter) override;
    void SetProjectWord16(std::uint32_t value) override { m_projectWord16 = value; }
    void SetDataDirectory(const std::string& path) override { m_dataDirectory = path; }
    void SetProjectDirectory(const std::string& path) override { m_projectDirectory = path; }
    void SetUngracefulShutdown(bool ungraceful) override { m_ungraceful = ungraceful; }

private:
    std::shared_ptr<lq::Core::TagAddress::Bag> Refuse(const std::string& why) const;

    unsigned m_index;
    ConfigFile::CommParameters m_section;
    std::string m_driver;
    bool m_numeric; // asked once per registered tag: the section is looked up once
    std::vector<std::string> m_areaNames;
    std::uint32_t m_projectWord16 = 0;
    std::string m_dataDirectory;
    std::string m_projectDirectory;
    bool m_ungraceful = false;
};

} // namespace TBX
