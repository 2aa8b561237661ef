#pragma once
// The text of every touchscreen and backlight failure: system message 1 with
// "Touchscreen: Failed to <action> due to <result name>".

#include "platform/hwservices/HwApi.h"

#include <string>

namespace KTN::Touch {

void PostTouchFailure(const std::string& action, HwApi::Result result);

} // namespace KTN::Touch
