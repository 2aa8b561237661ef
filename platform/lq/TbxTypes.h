#pragma once
// The types of the communication configuration library (namespace TBX): its exceptions, the
// address forms handed to a communication's creator, a communication's parameter texts and its
// date/time row.

#include <boost/utility/string_ref.hpp>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace TBX {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& text) : std::runtime_error(text) {}
};

// "Conversion error: " + detail.
class BadConversion : public Exception {
public:
    explicit BadConversion(const std::string& detail) : Exception("Conversion error: " + detail) {}
};

// A value that may be missing; for int the missing value is 0x80000000.
template <class T>
class Validated {
public:
    static constexpr T Invalid = static_cast<T>(0x80000000u);
    Validated() = default;
    explicit Validated(T value) : m_value(value) {}
    bool IsValid() const { return m_value != Invalid; }
    T Get() const { return m_value; }

private:
    T m_value = Invalid;
};

// A numeric PLC address as the project stores it.
struct NumericTagAddress {
    std::int16_t first = 0;
    std::int16_t second = 0;
    std::int16_t third = 0;
    std::uint16_t fourth = 0;
    std::uint8_t addressByte = 0;
    std::string addressText; // the address string table entry
    std::string addressName; // the name of the address name id
};

// A symbolic PLC address: up to four names and an index.
class VpjPlcAddressSymbolic {
public:
    VpjPlcAddressSymbolic(boost::string_ref name1, boost::string_ref name2, boost::string_ref name3,
                          boost::string_ref name4, Validated<int> index);
    VpjPlcAddressSymbolic(boost::string_ref name, Validated<int> index);

    // The non-empty names in order.
    const std::vector<std::string>& GetNames() const { return m_names; }
    const Validated<int>& GetIndex() const { return m_index; }

private:
    std::vector<std::string> m_names;
    Validated<int> m_index;
};

inline VpjPlcAddressSymbolic::VpjPlcAddressSymbolic(boost::string_ref name1, boost::string_ref name2,
                                                    boost::string_ref name3, boost::string_ref name4,
                                                    Validated<int> index)
    : m_index(index)
{
    for (const boost::string_ref name : {name1, name2, name3, name4}) {
        if (!name.empty()) {
            m_names.emplace_back(name.data(), name.size());
        }
    }
}

inline VpjPlcAddressSymbolic::VpjPlcAddressSymbolic(boost::string_ref name, Validated<int> index) : m_index(index)
{
    if (!name.empty()) {
        m_names.emplace_back(name.data(), name.size());
    }
}

// Whether the communication carries the PLC clock in one special tag, and in how many words
// (0 = any).
struct DateTimeCreatorRow {
    bool enabled = false;
    std::uint32_t wordCount = 0;
};

namespace ConfigFile {

// The texts of one communication's section; keys the section lacks answer their defaults.
class CommParameters {
public:
    CommParameters() = default;
    explicit CommParameters(std::map<std::string, std::string> values) : m_values(std::move(values)) {}

    // The text of a key: as written, else its default ("LifeTimeCycle" 10), else empty.
    std::string Get(const std::string& key) const;
    bool Has(const std::string& key) const { return m_values.count(key) != 0; }
    const std::map<std::string, std::string>& Values() const { return m_values; }

private:
    std::map<std::string, std::string> m_values;
};

} // namespace ConfigFile

} // namespace TBX
