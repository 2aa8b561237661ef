#pragma once
// The control modifier of one control-status slot: observes the control words and, on the GUI
// thread, runs every operation the PLC requests. An operation with handshake sets its
// acknowledge bit when its request bit rises (and writes the status words), runs its action,
// and clears the acknowledge once the action has finished and the request has fallen,
// whichever comes last.

#include "communication/ControlStatusService.h"
#include "utility/UpdateObserver.h"
#include "platform/lq/CommunicationProxy.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Tag::CS {

class PanelActionsAbs;

namespace detail {

// The parts of a modifier that completions may reach after it is gone.
struct ModifierShared {
    std::mutex mutex;
    lq::CommunicationProxy communication;
    lq::CommunicationProxy clockCommunication;
    lq::Core::DataList statusList;
    Status status;

    lq::CommunicationProxy Communication()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return communication;
    }
    lq::CommunicationProxy ClockCommunication()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return clockCommunication;
    }
};

// Reports rising and falling edges of a request test.
class RequestEdgeDetector {
public:
    explicit RequestEdgeDetector(std::function<bool()> test) : m_test(std::move(test)), m_last(m_test()) {}
    bool Rising();
    bool Falling();

private:
    std::function<bool()> m_test;
    bool m_last;
};

namespace detail {

// Sets or clears acknowledge bits, writes all status words of the slot and pauses 2 ms.
class StatusBitSetterAndSyncer {
public:
    StatusBitSetterAndSyncer(std::shared_ptr<ModifierShared> shared, std::size_t word, std::uint16_t mask)
        : m_shared(std::move(shared)), m_word(word), m_mask(mask)
    {
    }
    void operator()(bool on) const;

private:
    std::shared_ptr<ModifierShared> m_shared;
    std::size_t m_word;
    std::uint16_t m_mask;
};

struct OperationState {
    std::atomic<int> done{0};
    std::atomic<int> requestGone{0};
    StatusBitSetterAndSyncer acknowledge;
    explicit OperationState(StatusBitSetterAndSyncer ack) : acknowledge(std::move(ack)) {}
};

// The completion of an action: marks it done and clears the acknowledge when the request has
// fallen already. May run on any thread, also after the modifier is gone.
class StatusBitResetter {
public:
    explicit StatusBitResetter(std::shared_ptr<OperationState> state) : m_state(std::move(state)) {}
    void operator()() const;

private:
    std::shared_ptr<OperationState> m_state;
};

class OperationWithHandshake {
public:
    OperationWithHandshake(RequestEdgeDetector detector, std::function<void(StatusBitResetter)> action,
                           StatusBitSetterAndSyncer acknowledge);
    void Step();

private:
    RequestEdgeDetector m_detector;
    std::function<void(StatusBitResetter)> m_action;
    std::shared_ptr<OperationState> m_state;
};

} // namespace detail

class ControlModifierVRN final : public UpdateObserver, public std::enable_shared_from_this<ControlModifierVRN> {
public:
    ControlModifierVRN(const Control& control, const Status& status, DateTimeSourcePair& dateTime,
                       lq::CommunicationProxy communication, PanelActionsAbs& actions, ClockWriter& clockWriter);

    void OnUpdate(DataModel::DataAbs* data) override;
    bool ReadPlcDateTime();
    bool WritePlcDateTime();
    void SetRecipeLoadStatus(bool on);
    void Update();
    void SetCommunication(lq::CommunicationProxy communication);

    // Whether the operation of that place was built (its words exist).
    bool HasOperation(const char* name) const;

private:
    using Place = std::function<void()>;
    struct Named {
        const char* name;
        Place step;
        bool dummy;
    };

    void Register();
    void AddHandshake(const char* name, std::function<bool()> request, std::size_t ackWord, std::uint16_t ackMask,
                      std::function<void(detail::StatusBitResetter)> action);
    void TouchSwitch();
    void CopyCw3();

    Control m_control;
    Status m_status;
    DateTimeSourcePair& m_dateTime;
    PanelActionsAbs& m_actions;
    ClockWriter& m_clockWriter;
    std::shared_ptr<ModifierShared> m_shared;
    std::function<void(bool)> m_loadRecipeBySpecFunc;
    std::vector<Named> m_operations; // in update order
    bool m_touchLast = false;
};

} // namespace detail
} // namespace Tag::CS
