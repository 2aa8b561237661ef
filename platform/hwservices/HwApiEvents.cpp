// The process's one device-event sink: connected on first use (explicitly or by the status and
// callback calls) and kept until DisconnectEvents.

#include "platform/hwservices/HwApi.h"

#include "platform/hwservices/DeviceModel.h"
#include "platform/hwservices/EventSink.h"

#include <memory>
#include <mutex>

namespace HwApi {

namespace {

using detail::DeviceModel;
using detail::EventSink;

std::mutex SinkLock;
std::shared_ptr<EventSink> Sink; // guarded by SinkLock

// The connected sink, connecting it first when there is none; null when the device offers no
// events.
std::shared_ptr<EventSink> ConnectedSink() {
    std::lock_guard<std::mutex> guard(SinkLock);
    if (Sink) {
        return Sink;
    }
    DeviceModel& device = DeviceModel::Instance();
    const Fault fault = device.Answer(Operation::ConnectEvents);
    if (fault == Fault::NoService || fault == Fault::Failed || fault == Fault::OutOfMemory) {
        return nullptr;
    }
    auto sink = std::make_shared<EventSink>(device.CurrentStatusWord());
    device.Advise(sink);
    Sink = sink;
    return sink;
}

} // namespace

Result ConnectEvents() {
    return ConnectedSink() ? HWAPI_Success : HWAPI_NotSupported;
}

Result DisconnectEvents() {
    std::shared_ptr<EventSink> sink;
    {
        std::lock_guard<std::mutex> guard(SinkLock);
        sink = std::move(Sink);
        Sink.reset();
    }
    if (sink) {
        DeviceModel::Instance().Unadvise(sink.get()); // waits for a delivery in progress
    }
    return HWAPI_Success;
}

Result ReadTouchStatus(uint16_t* status) {
    if (status == nullptr) {
        return HWAPI_InvalidArgument;
    }
    const std::shared_ptr<EventSink> sink = ConnectedSink();
    if (!sink) {
        return HWAPI_NotSupported;
    }
    *status = sink->Status();
    return HWAPI_Success;
}

Result RegisterEventCallback(int32_t value, EventCallback callback, void* context) {
    if (callback == nullptr) {
        return HWAPI_InvalidArgument;
    }
    const std::shared_ptr<EventSink> sink = ConnectedSink();
    if (!sink) {
        return HWAPI_NotSupported;
    }
    return sink->Register(value, callback, context);
}

Result UnregisterEventCallback(int32_t value, EventCallback callback) {
    if (callback == nullptr) {
        return HWAPI_InvalidArgument;
    }
    const std::shared_ptr<EventSink> sink = ConnectedSink();
    if (!sink) {
        return HWAPI_NotSupported;
    }
    return sink->Unregister(value, callback);
}

} // namespace HwApi
