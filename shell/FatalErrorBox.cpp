/*
 * Builds the fatal error texts and shows them in a message box, either around the caller's text or
 * as a fixed sentence.
 */
#include "shell/FatalErrorBox.h"

#include "platform/hwservices/HwApi.h"
#include "utility/MessageBox.h"

namespace KTN::Core {

std::string FatalErrorBoxText(const std::string& text)
{
    // The text goes in unchanged between the quotes; an empty one leaves ''.
    return "An unrecoverable error occurred '" + text + "'. Executing clean shutdown.";
}

std::string GenericFatalErrorBoxText()
{
    // The spelling is the text operators and service staff know.
    return "An unrecoverable error occured. Executing clean shutdown.";
}

void FatalErrorBox(const std::string& text)
{
    // Comes first, so the service hears of the fault even if showing the box fails.
    NotifyDeviceService();
    ShowMessageBox(FatalErrorCaption, FatalErrorBoxText(text), FatalErrorBoxStyle);
}

void GenericFatalErrorBox()
{
    NotifyDeviceService();
    ShowMessageBox(FatalErrorCaption, GenericFatalErrorBoxText(), FatalErrorBoxStyle);
}

} // namespace KTN::Core
