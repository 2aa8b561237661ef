#pragma once
// Turns the communication library's error reports into system messages on the GUI thread:
// kind 7 as "Update required: '%1'", every other kind as "Communication disturbed: '%1' !".
// Called on the library's threads; it only posts.

#include "platform/lq/Error.h"

class ErrorReporter final : public lq::Error::ObserverAbs {
public:
    void OnError(std::shared_ptr<lq::Error::MessageAbs> message) override;
};
