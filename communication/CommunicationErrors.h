#pragma once
// The exceptions of the tag and communication set-up for a bad communication index or tag id,
// and the one text form of communication errors shown to the user.

#include "utility/Exceptions.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace KTN::DeSer::Tag {

class InvalidCommIndex : public KTN::Utility::Exception {
public:
    InvalidCommIndex() : KTN::Utility::Exception("CommIndex is invalid") {}
};

class InvalidTagID : public KTN::Utility::Exception {
public:
    InvalidTagID() : KTN::Utility::Exception("TagID is invalid") {}
};

class RetrievingCommIndexFromTagIdFailed : public KTN::Utility::Exception {
public:
    RetrievingCommIndexFromTagIdFailed() : KTN::Utility::Exception("Failed to retrive CommIndex from TagId") {}
};

// A struct whose member levels jump by more than one.
class StructLevelInconsistent : public std::logic_error {
public:
    StructLevelInconsistent() : std::logic_error("VPJ file inconsistent: struct level") {}
};

class InvalidGateway : public std::exception {
public:
    explicit InvalidGateway(const std::string& reason) : m_text("Gateway is invalid: " + reason) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

} // namespace KTN::DeSer::Tag

// Posts system message Error "Communication <index>: <text>" (": <detail>" when given).
void ReportCommunicationError(std::uint8_t index, const std::string& text,
                              const std::optional<std::string>& detail = std::nullopt);
