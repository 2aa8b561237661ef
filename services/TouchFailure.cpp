/*
 * Joins the attempted action and the result's text into one sentence and posts it as a system
 * error.
 */
#include "services/TouchFailure.h"

#include "utility/SystemMessagePosters.h"
#include "utility/SystemErrorText.h"

namespace KTN::Touch {

void PostTouchFailure(const std::string& action, HwApi::Result result) {
    SystemMessage::PostError("Touchscreen: Failed to " + action + " due to " + SystemErrorText(result),
                             SystemMessage::Action::None);
}

} // namespace KTN::Touch
