#pragma once
// Version numbers of the engineering tool and of the runtime, eight or nine decimal digits
// (10006027), shown as major.minor [build] (number): "10.6 [27] (10006027)".

#include "utility/RuntimeVersion.h"

#include <cstdint>
#include <string>

namespace KTN::Core {

// The runtime's own compiler version.
inline constexpr uint32_t kRuntimeCompilerVersion = 10006027;

class CompilerVersion {
public:
    // The file-header form: "\nProject compiler version: " + project + "\nRuntime compiler version: " + runtime.
    CompilerVersion(uint32_t projectNumber, uint32_t runtimeNumber);
    // The "-version" form: "\nRuntime version \t:" + version text + "\nRuntime compiler version: " + runtime.
    explicit CompilerVersion(uint32_t runtimeNumber);

    // Cuts the number into major, minor and build and appends their text to the full text.
    void SetFromNumber(uint32_t number);
    std::string GetText() const { return m_fullText; }

    const std::string& Major() const { return m_major; }
    const std::string& Minor() const { return m_minor; }
    const std::string& Build() const { return m_build; }

private:
    uint32_t m_projectNumber = 0;
    uint32_t m_runtimeNumber = 0;
    std::string m_major;
    std::string m_minor;
    std::string m_build;
    std::string m_fullText;
};

// Decimal digits without leading zeros ("0" for 0).
std::string UIntToString(uint32_t value);

} // namespace KTN::Core
