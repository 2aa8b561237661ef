/*
 * Copies each report's text into a posted call, so the library's message object is not needed once
 * OnError has returned; a null report is dropped.
 */
#include "communication/ErrorReporter.h"

#include "utility/GuiCallQueue.h"
#include "utility/SystemMessagePosters.h"

void ErrorReporter::OnError(std::shared_ptr<lq::Error::MessageAbs> message)
{
    if (!message) {
        return;
    }
    std::string text = message->GetMessageW();
    if (message->GetKind() == lq::Error::Kind::UpdateRequired) {
        GuiCallQueue::Instance().Post([text] { SystemMessage::PostUpdateRequired(text); });
    } else {
        GuiCallQueue::Instance().Post(
            [text] { SystemMessage::PostCommunicationDisturbed(text, SystemMessage::Action::None); });
    }
}
