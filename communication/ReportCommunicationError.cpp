/*
 * Joins index, text and optional detail into one error message, such as "Communication 2: text:
 * detail", and posts it.
 */
#include "communication/CommunicationErrors.h"

#include "utility/SystemMessagePosters.h"

void ReportCommunicationError(std::uint8_t index, const std::string& text, const std::optional<std::string>& detail)
{
    std::string message = "Communication " + std::to_string(index) + ": " + text;
    if (detail) {
        message += ": " + *detail;
    }
    SystemMessage::PostError(message, SystemMessage::Action::None);
}
