#pragma once
// The kind of panel the runtime runs on: the panel family and model number, derived from the
// panel type string of the hardware services (for instance "KR-57-B2": family KR, model 57).
// The project root builds one and keeps it.

#include <cstdint>
#include <string>

class DeviceInfo {
public:
    enum Family : int32_t {
        FamilyKR = 0,
        FamilyKM = 1, // switches its backlight itself: the runtime never switches it on
        FamilyKT = 2,
        FamilyDesktop = 3,
        FamilyOther = 4,
        FamilyNone = 5, // no type string
    };

    // Reads the type string from the hardware services; never fails.
    DeviceInfo();
    // From a type string as the device reports it.
    explicit DeviceInfo(const std::string& typeString);

    int32_t GetFamily() const { return m_family; }
    int32_t GetModel() const { return m_model; }
    const std::string& GetTypeString() const { return m_typeString; }
    // First and second piece of the type string without a separator ("KR57").
    const std::string& GetShortType() const { return m_shortType; }
    // Whether start-up and shut-down switch the backlight on.
    bool SwitchesBacklightOn() const { return m_family != FamilyKM; }

    // Device information 0 read into 100 bytes; empty when the read fails.
    static std::string ReadTypeString();
    // Splits at every "-" without empty pieces; an absent piece leaves its output unchanged.
    static void SplitType(const std::string& text, std::string* first, std::string* second);
    // Exact, case-sensitive: "KR" 0, "KM" 1, "KT" 2, "Desktop" 3, anything else 4.
    static int32_t ClassifyFamily(const std::string& first);

private:
    int32_t m_family = FamilyNone;
    int32_t m_model = 0;
    std::string m_typeString;
    std::string m_shortType;
};
