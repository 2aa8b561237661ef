#pragma once
// The control-status service: per communication one slot with the PLC's control words (read
// only by the runtime), status words (written only by the runtime) and date/time words, and the
// control modifier that runs what the control words request.
//
// Word meanings: CW0 bits 5-7 error refresh, 10 clock read, 11 clock write, 12 screen change,
// 15 data sync; CW1 screen number; CW2 bit 1 touch off, 6-7 recipe load, 11 string sync, 14 flag,
// 15 special function; CW3 function id; CW4/CW5 parameters (CW5: recipe id bits 0-3, entry
// bits 4-15). SW0 bit 0 slot present, 1 all synchronised, 2 all connections in order, 4 alarm
// state, and the acknowledges of CW0; SW1 screen number; SW2 bits 1,2,4,5 system values 131,
// 128-130, and the acknowledges of CW2; SW3-SW5 echoes; SW6 bit n communication n synchronised.

#include "communication/DateTimeSource.h"
#include "platform/lq/CommunicationProxy.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class TagValue;

namespace Tag::CS {

class PanelActionsAbs;
namespace detail {
class ControlModifierVRN;
}

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InvalidSlotIndex : public Exception {
public:
    InvalidSlotIndex() : Exception("ControlStatus/DateTime: Slot has invalid index") {}
};

class InvalidWordIndex : public Exception {
public:
    InvalidWordIndex() : Exception("ControlStatus: Invalid word index") {}
};

// A group of 16-bit words of one slot; copies share the tags.
class Words {
public:
    Words() = default;
    explicit Words(std::vector<TagValue*> words) : m_words(std::move(words)) {}
    // InvalidWordIndex when the slot has no word i.
    TagValue& Word(std::size_t i) const;
    bool Has(std::size_t i) const { return i < m_words.size() && m_words[i] != nullptr; }
    std::uint16_t Get(std::size_t i) const;
    bool Bit(std::size_t i, unsigned bit) const { return (Get(i) >> bit) & 1u; }
    const std::vector<TagValue*>& All() const { return m_words; }
    std::size_t Count() const { return m_words.size(); }

private:
    std::vector<TagValue*> m_words;
};

class Control : public Words {
public:
    using Words::Words;
    std::uint16_t clockWritePeriod = 10; // seconds
};

class Status : public Words {
public:
    using Words::Words;
    // One read-modify-write under the word's own lock, so that bits set from different threads
    // are never lost.
    void SetBits(std::size_t i, std::uint16_t mask, bool on) const;
    void SetWord(std::size_t i, std::uint16_t value) const;
    // Replaces the bits of `mask` with those of `value`, under the word's lock.
    void SetMasked(std::size_t i, std::uint16_t mask, std::uint16_t value) const;
};

namespace detail {

struct Slot {
    Control control;
    Status status;
    DateTimeSourcePair dateTime;
    std::shared_ptr<ControlModifierVRN> modifier;
};

// The one clock writer of the process: writes the PLC clock of the slot that asked for it at
// once and then every period while CW0 bit 11 stays set. The period runs on the platform tick,
// from the end of one write to the next. Stop ends and joins it.
class ClockWriter {
public:
    // Passes `ms` of the tick before the next write (it may return early: the writer then looks
    // at the tick again); true when the writer was stopped meanwhile. Tests move their fake tick
    // in it; the default waits for Stop.
    using Wait = std::function<bool(std::uint32_t ms)>;

    ~ClockWriter();
    // The wait of the writers started from now on; an empty one restores the default.
    void SetWait(Wait wait);
    // False when one runs already (nothing started); throws KTN::Utility::SystemError when the
    // thread cannot be made.
    bool Start(std::shared_ptr<ControlModifierVRN> modifier, Control control);
    void Stop();
    bool IsRunning() const { return m_running.load(); }

private:
    void Run(std::shared_ptr<ControlModifierVRN> modifier, Control control, Wait wait);
    // Waits until the tick reaches `due`; true when stopped first.
    bool WaitUntil(std::uint32_t due, const Wait& wait);
    bool WaitForStop(std::uint32_t ms);
    bool IsStopping();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    Wait m_wait;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace detail

class ServiceAbs {
public:
    virtual ~ServiceAbs() = default;
    virtual void BuildSlots(const std::vector<TagValue*>& control, const std::vector<TagValue*>& status,
                            const std::vector<TagValue*>& dateTime, const std::vector<lq::CommunicationProxy>& handles,
                            PanelActionsAbs& actions) = 0;
    virtual void SetRecipeLoadStatusAll(bool on) = 0;
    virtual void WriteStatusWord1All(std::uint16_t value) = 0;
    virtual void SetSW0Bit2All(bool on) = 0;
    virtual void SetSW0Bit1All(bool on) = 0;
    virtual void SetSW2Bit1All(bool on) = 0;
    virtual void SetSW2Bit2All(bool on) = 0;
    virtual void SetSW2Bit4All(bool on) = 0;
    virtual void SetSW2Bit5All(bool on) = 0;
    virtual void SetSW0Bit4All(bool on) = 0;
    virtual void SetSW6BitAll(unsigned bit, bool on) = 0;
    virtual detail::Slot& GetSlot(std::uint8_t commIndex) = 0;
    virtual Status& GetStatus(std::uint8_t commIndex) = 0;
    virtual DateTimeSourcePair& GetDateTime(std::uint8_t commIndex) = 0;
    virtual bool ReadPlcDateTime(std::uint8_t commIndex) = 0;
    virtual bool WritePlcDateTime(std::uint8_t commIndex) = 0;
    virtual void DetachCommunicationsAll() = 0;
    virtual void UpdateAll() = 0;
};

class ServiceVRN final : public ServiceAbs {
public:
    ServiceVRN();
    ~ServiceVRN() override;

    void BuildSlots(const std::vector<TagValue*>& control, const std::vector<TagValue*>& status,
                    const std::vector<TagValue*>& dateTime, const std::vector<lq::CommunicationProxy>& handles,
                    PanelActionsAbs& actions) override;
    void SetRecipeLoadStatusAll(bool on) override;
    void WriteStatusWord1All(std::uint16_t value) override;
    void SetSW0Bit2All(bool on) override { SetBitAll(0, 2, on); }
    void SetSW0Bit1All(bool on) override { SetBitAll(0, 1, on); }
    void SetSW2Bit1All(bool on) override { SetBitAll(2, 1, on); }
    void SetSW2Bit2All(bool on) override { SetBitAll(2, 2, on); }
    void SetSW2Bit4All(bool on) override { SetBitAll(2, 4, on); }
    void SetSW2Bit5All(bool on) override { SetBitAll(2, 5, on); }
    void SetSW0Bit4All(bool on) override { SetBitAll(0, 4, on); }
    void SetSW6BitAll(unsigned bit, bool on) override;
    detail::Slot& GetSlot(std::uint8_t commIndex) override;
    Status& GetStatus(std::uint8_t commIndex) override { return GetSlot(commIndex).status; }
    DateTimeSourcePair& GetDateTime(std::uint8_t commIndex) override { return GetSlot(commIndex).dateTime; }
    bool ReadPlcDateTime(std::uint8_t commIndex) override;
    bool WritePlcDateTime(std::uint8_t commIndex) override;
    void DetachCommunicationsAll() override;
    void UpdateAll() override;

    std::size_t GetSlotCount() const { return m_slots.size(); }
    detail::ClockWriter& GetClockWriter() { return m_clockWriter; }

private:
    void SetBitAll(std::size_t word, unsigned bit, bool on);
    std::unique_ptr<detail::Slot> CreateSlot(std::vector<TagValue*> control, std::vector<TagValue*> status,
                                             std::vector<TagValue*> dateTime, lq::CommunicationProxy handle,
                                             PanelActionsAbs& actions);

    std::vector<std::unique_ptr<detail::Slot>> m_slots;
    std::vector<std::int32_t> m_slotMap;
    detail::ClockWriter m_clockWriter;
};

} // namespace Tag::CS
