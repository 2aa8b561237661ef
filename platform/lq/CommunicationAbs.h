#pragma once
// The object behind a communication handle. lq::CommunicationProxy forwards to it; the manager
// owns it. Tests of the runtime may implement it to stand in for a driver.

#include "platform/lq/CommTag.h"
#include "platform/lq/Command.h"
#include "platform/lq/DataList.h"
#include "platform/lq/SpecialTag.h"

#include <functional>

namespace lq::detail {

class CommunicationAbs {
public:
    virtual ~CommunicationAbs() = default;

    virtual bool RegisterTag(const Core::Tag::Base& tag) = 0;
    virtual bool RegisterTag(Core::Tag::Special::Base& tag) = 0;
    virtual void RegistrationFinished() = 0;
    virtual bool Subscribe(const Core::DataList& add, const Core::DataList& drop,
                           std::function<void(bool)> completion) = 0;
    virtual bool PriorityReadSync(const Core::DataList& list) = 0;
    virtual bool PriorityWriteSync(const Core::DataList& list) = 0;
    virtual bool PriorityReadAsync(const Core::DataList& list, std::function<void(bool)> completion) = 0;
    virtual bool Execute(Core::Command::Abs& command) = 0;
    virtual bool IsEnabled() const = 0;
    // True once the manager has destroyed the communication; every call is then refused.
    virtual bool IsGone() const = 0;
    // Switches off, completes everything pending with false and joins the threads.
    virtual void Shutdown() = 0;
};

} // namespace lq::detail
