/*
 * Turns one communication's section of comm.ini into the property bag its driver starts from, and
 * turns tag addresses into the bags that driver reads. The constructor keeps the section, the
 * driver name and, for the simulator, the area names, and the address conversions work from these.
 * CreateProperties works from the parameters it is handed instead. The two report trouble
 * differently: bad settings throw, while an address that can't be converted is logged and answered
 * with null.
 */
#include "platform/lq/TbxCreator.h"

#include "platform/lq/Diagnostics.h"
#include "platform/lq/ModbusLayout.h"
#include "platform/lq/SimPlc.h"

#include <set>

namespace TBX {

namespace TA = lq::Core::TagAddress;

namespace {

// Accepts digits only, so a sign, a space or an empty text fails. The limit of nine digits keeps
// the value at or below 999999999, which lets callers use std::stoi and std::stoul without an
// overflow.
bool IsUnsigned(const std::string& text)
{
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A missing key passes, since each of these settings is optional; a key that is present must match
// one of the choices exactly, including case.
void CheckChoice(const ConfigFile::CommParameters& section, const std::string& key,
                 const std::set<std::string>& choices)
{
    if (!section.Has(key)) {
        return;
    }
    const std::string value = section.Get(key);
    if (!choices.count(value)) {
        std::string list;
        for (const auto& choice : choices) {
            list += (list.empty() ? "" : ", ") + choice;
        }
        throw Exception("comm.ini: " + key + " must be one of " + list + ", not '" + value + "'");
    }
}

} // namespace

// The driver and addressing members are read from m_section, not from the parameter, which has
// been moved from by then. Members are initialized in the order of their declaration, so m_section
// must stay declared ahead of them. Any Addressing other than "symbolic" counts as numeric.
CommCreator::CommCreator(unsigned index, ConfigFile::CommParameters section)
    : m_index(index), m_section(std::move(section)), m_driver(m_section.Get("Driver")),
      m_numeric(m_section.Get("Addressing") != "symbolic")
{
    if (m_driver == "sim") {
        std::vector<std::pair<std::string, std::uint32_t>> areas;
        std::string error;
        // The position of a name in the list becomes its area number: with "DB1:1024,M:256", M is
        // area 1. A list that doesn't parse throws nothing here but leaves the names empty, and
        // then every numeric simulator address is refused.
        if (lq::Sim::ParseAreas(m_section.Has("Areas") ? m_section.Get("Areas") : "M:4096", areas, error)) {
            for (const auto& area : areas) {
                m_areaNames.push_back(area.first);
            }
        }
    }
}

std::shared_ptr<lq::Utility::CommunicationProperties> CommCreator::CreateProperties(
    const ConfigFile::CommParameters& parameters)
{
    const std::string section = "[Comm" + std::to_string(m_index) + "]";
    if (parameters.Get("Driver").empty()) {
        throw Exception("comm.ini: " + section + " has no Driver");
    }
    static const std::set<std::string> numbers = {
        "DefaultPollMs",    "CycleUnitMs",    "ConnectFailConfirm", "Kind",          "Options",
        "ReconnectMinMs",   "ReconnectMaxMs", "Port",               "UnitId",        "ConnectTimeoutMs",
        "ResponseTimeoutMs", "ByteTimeoutMs", "Retries",            "MaxReadRegisters", "MaxReadBits",
        "MaxWriteRegisters", "MaxWriteBits",  "MaxGap",             "DateTimeWords",
    };
    // LifeTimeCycle is left out of the numeric keys on purpose of the fallback below: a malformed
    // one must not throw here.
    for (const auto& [key, value] : parameters.Values()) {
        if (numbers.count(key) && !IsUnsigned(value)) {
            throw BadConversion("Conversion of '" + value + "' to numeric type failed (" + key + " in " + section + ")");
        }
    }
    CheckChoice(parameters, "Addressing", {"numeric", "symbolic"});
    CheckChoice(parameters, "WordOrder", {"high-first", "low-first"});
    CheckChoice(parameters, "StringByteOrder", {"high-first", "low-first"});
    CheckChoice(parameters, "ByteSwap", {"0", "1"});
    CheckChoice(parameters, "DateTimeEnabled", {"0", "1"});

    auto bag = std::make_shared<lq::Utility::CommunicationProperties>();
    for (const auto& [key, value] : parameters.Values()) {
        bag->SetValue<std::string>(key, value);
    }
    // The runtime reports a bad LifeTimeCycle itself and goes on with 10 seconds.
    const std::string cycle = parameters.Get("LifeTimeCycle");
    // Has to follow the copy loop, which has already stored the raw text under this key. The digit
    // check runs first so that std::stoul can't throw; "70000" passes it but exceeds 65535, so
    // "10" is stored.
    bag->SetValue<std::string>("LifeTimeCycle", IsUnsigned(cycle) && std::stoul(cycle) <= 0xFFFF ? cycle : "10");
    bag->SetValue<std::string>("CommIndex", std::to_string(m_index));
    if (!parameters.Has("Name")) {
        bag->SetValue<std::string>("Name", "Comm" + std::to_string(m_index));
    }
    // These come from members rather than from comm.ini, so they must be set before this call to
    // reach the bag.
    bag->SetValue<std::string>("ProjectWord16", std::to_string(m_projectWord16));
    bag->SetValue<std::string>("DataDirectory", m_dataDirectory);
    bag->SetValue<std::string>("ProjectDirectory", m_projectDirectory);
    bag->SetValue<std::string>("UngracefulShutdown", m_ungraceful ? "1" : "0");
    return bag;
}

bool CommCreator::IsNumericAddressing() const
{
    return m_numeric;
}

void CommCreator::SetSerialInterfaceOverride(const std::string&) {}

// Gives every failed conversion the same ending, a log line naming the communication and a null
// bag, so callers must test the result before using it.
std::shared_ptr<TA::Bag> CommCreator::Refuse(const std::string& why) const
{
    lq::Diagnostics::Write("Comm", "Communication " + std::to_string(m_index) + ": " + why);
    return nullptr;
}

// Names are joined with dots, so "Motor" and "Speed" become "Motor.Speed". The index travels under
// its own key and is not part of the symbol text.
std::shared_ptr<TA::Bag> CommCreator::ConvertAddress(const VpjPlcAddressSymbolic& address)
{
    if (m_driver != "sim") {
        return Refuse("symbolic addresses need the simulator");
    }
    std::string symbol;
    for (const std::string& name : address.GetNames()) {
        symbol += (symbol.empty() ? "" : ".") + name;
    }
    auto bag = std::make_shared<TA::Bag>();
    bag->SetValue<std::string>(TA::Key::Symbol, symbol);
    bag->SetValue<std::int32_t>(TA::Key::Index, address.GetIndex().Get());
    return bag;
}

// The meaning of the fields depends on the driver: first is the area or the table, third the bit,
// fourth the offset, and second is used for Modbus alone, as the unit.
std::shared_ptr<TA::Bag> CommCreator::ConvertAddress(const NumericTagAddress& address)
{
    auto bag = std::make_shared<TA::Bag>();
    if (!address.addressName.empty()) {
        bag->SetValue<std::string>(TA::Key::Name, address.addressName);
    }
    if (m_driver == "sim") {
        int area = address.first;
        // An area name takes precedence over the number in first. Starting from -1 is what shows
        // afterwards that no name matched.
        if (!address.addressText.empty()) {
            area = -1;
            for (std::size_t i = 0; i < m_areaNames.size(); ++i) {
                if (m_areaNames[i] == address.addressText) {
                    area = static_cast<int>(i);
                }
            }
            if (area < 0) {
                return Refuse("no simulator area '" + address.addressText + "'");
            }
        }
        // Also covers a number given directly, which may be negative or past the last configured
        // area.
        if (area < 0 || static_cast<std::size_t>(area) >= m_areaNames.size()) {
            return Refuse("no simulator area " + std::to_string(address.first));
        }
        bag->SetValue<std::int32_t>(TA::Key::Area, area);
        bag->SetValue<std::int32_t>(TA::Key::Offset, address.fourth);
        // Any negative bit becomes -1, the one value that stands for the whole item.
        bag->SetValue<std::int32_t>(TA::Key::Bit, address.third < 0 ? -1 : address.third);
        bag->SetValue<std::int32_t>(TA::Key::Format, address.addressByte & 1);
        return bag;
    }
    if (m_driver == "modbus-tcp") {
        int table = address.first;
        int offset = address.fourth;
        int bit = address.third < 0 ? -1 : address.third;
        // The numeric fields serve as starting values and a text, if there is one, is parsed over
        // them. The table is checked only afterwards, so that the check holds for both sources.
        if (!address.addressText.empty() && !lq::Modbus::ParseAddressText(address.addressText, table, offset, bit)) {
            return Refuse("'" + address.addressText + "' is not a Modbus address");
        }
        if (table != lq::Modbus::Coils && table != lq::Modbus::DiscreteInputs && table != lq::Modbus::InputRegisters &&
            table != lq::Modbus::HoldingRegisters) {
            return Refuse("no Modbus table " + std::to_string(table));
        }
        const std::string unitText = m_section.Get("UnitId");
        // The address's own unit wins, 0 included; a negative one falls back to UnitId, and to 1
        // if that is not a plain number.
        const int unit = address.second >= 0 ? address.second : (IsUnsigned(unitText) ? std::stoi(unitText) : 1);
        int format = address.addressByte & 7;
        // No flag set in the low three bits means the address leaves the byte order to the
        // section. WordOrder "low-first" with ByteSwap "1" then gives 1 | 2 = 3. A single set bit
        // is enough to make the address's flags replace the section's altogether.
        if (format == 0) {
            format = (m_section.Get("WordOrder") == "low-first" ? 1 : 0) | (m_section.Get("ByteSwap") == "1" ? 2 : 0) |
                (m_section.Get("StringByteOrder") == "low-first" ? 4 : 0);
        }
        bag->SetValue<std::int32_t>(TA::Key::Table, table);
        bag->SetValue<std::int32_t>(TA::Key::Unit, unit);
        bag->SetValue<std::int32_t>(TA::Key::Offset, offset);
        bag->SetValue<std::int32_t>(TA::Key::Bit, bit);
        bag->SetValue<std::int32_t>(TA::Key::Format, format);
        return bag;
    }
    // CreateProperties rejects only an empty Driver, so a misspelled one first shows up here, once
    // for each numeric address.
    return Refuse("unknown driver '" + m_driver + "'");
}

} // namespace TBX
