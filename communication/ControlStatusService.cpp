/*
 * Sorts flat tag lists into one slot per communication index and offers calls that reach one slot
 * or all of them. BuildSlots comes first: until then GetSlot throws for any index. A slot joins
 * its words to a control modifier that observes the control words. Calls for all slots pass over
 * those that lack the word concerned. The clock writer runs one thread at a time and holds the
 * modifier that asked for it, so it is stopped before slots or communications go.
 */
#include "communication/ControlStatusService.h"

#include "communication/ControlModifier.h"
#include "communication/PanelActions.h"
#include "platform/os/Tick.h"
#include "tags/TagValue.h"
#include "utility/Exceptions.h"
#include "utility/Logging.h"

#include <algorithm>
#include <chrono>

namespace Tag::CS {

// A null entry counts as missing, like an index past the end. Get, Bit and the Status setters pass
// through here, so they throw before changing anything.
TagValue& Words::Word(std::size_t i) const
{
    if (!Has(i)) {
        throw InvalidWordIndex();
    }
    return *m_words[i];
}

std::uint16_t Words::Get(std::size_t i) const
{
    return Word(i).AsUInt16();
}

// Other bits keep their value: 0x00C1 with mask 0x00C0 and on = false becomes 0x0001.
void Status::SetBits(std::size_t i, std::uint16_t mask, bool on) const
{
    TagValue& word = Word(i);
    const DataModel::DataLock lock = word.GetData()->Lock();
    const std::uint16_t value = word.AsUInt16();
    word.SetFromUInt16(static_cast<std::uint16_t>(on ? (value | mask) : (value & ~mask)));
}

// Needs no lock around a read and a write, because the old value plays no part.
void Status::SetWord(std::size_t i, std::uint16_t value) const
{
    Word(i).SetFromUInt16(value);
}

// Bits of value outside the mask are dropped: 0x1234 with mask 0x000F and value 0x0057 becomes
// 0x1237.
void Status::SetMasked(std::size_t i, std::uint16_t mask, std::uint16_t value) const
{
    TagValue& word = Word(i);
    const DataModel::DataLock lock = word.GetData()->Lock();
    const std::uint16_t old = word.AsUInt16();
    word.SetFromUInt16(static_cast<std::uint16_t>((old & ~mask) | (value & mask)));
}

namespace detail {

// Destroying a std::thread that is still joinable terminates the process, hence the join in Stop.
ClockWriter::~ClockWriter()
{
    Stop();
}

void ClockWriter::SetWait(Wait wait)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_wait = std::move(wait);
}

bool ClockWriter::Start(std::shared_ptr<ControlModifierVRN> modifier, Control control)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running.load()) {
        return false;
    }
    // Assigning to a joinable std::thread would terminate the process. Joining under the mutex
    // does not block, because a writer clears m_running after its last use of the mutex.
    if (m_thread.joinable()) {
        m_thread.join(); // an earlier writer has ended already
    }
    m_stop = false;
    // Set before the thread exists: set afterwards, it could overwrite the false of a writer that
    // ended at once.
    m_running = true;
    Wait wait = m_wait ? m_wait : [this](std::uint32_t ms) { return WaitForStop(ms); };
    try {
        // The control copy shares the tags, so the request bit is read live, while the period
        // stays as it was at the start.
        m_thread = std::thread(
            [this, modifier = std::move(modifier), control = std::move(control), wait = std::move(wait)] {
                Run(modifier, control, wait);
            });
    } catch (const std::system_error&) {
        m_running = false;
        // The thrown object also derives from SystemError, so a handler for that type catches it.
        std::throw_with_nested(KTN::Utility::SystemError(0)); // the code stays 0; the cause rides along
    }
    return true;
}

void ClockWriter::Stop()
{
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the writer's
        // check and its sleep. The lock ends before the join, since the writer needs the mutex to
        // see the flag.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // A thread cannot join itself, so a call from the writer's own thread only sets the flag.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

void ClockWriter::Run(std::shared_ptr<ControlModifierVRN> modifier, Control control, Wait wait)
{
    try {
        // The request bit is looked at once per round, so a cleared request ends the writer only
        // after the current wait. If the bit is set again before that, the same writer simply
        // carries on.
        while (control.Bit(0, 11) && !IsStopping()) {
            modifier->WritePlcDateTime();
            // The due time is taken after the write. A period of 10 gives 10000 ms; the largest,
            // 65535, gives 65535000 ms, well below the 2^31 that the signed comparison can span.
            if (WaitUntil(GetTickCountMs() + std::uint32_t(control.clockWritePeriod) * 1000u, wait)) {
                break;
            }
        }
    } catch (const InvalidWordIndex&) {
        // A missing CW0 ends the writer like a cleared request.
    } catch (const std::exception& error) {
        // Nothing above this thread could take it: the writer ends, and the log says why.
        if (IsLogLineEnabled(lq::Logger::Log::Error, "ControlStatus")) {
            LogLine(lq::Logger::Log::Error, "ControlStatus") << "Clock writer ended: " << error.what() << "\n";
        }
    }
    m_running = false;
}

// With now at 0xFFFFFF00 and due at 0x00000100 the difference is -512, so it waits 512 ms across
// the wrap. The loop asks the tick again after an early return.
bool ClockWriter::WaitUntil(std::uint32_t due, const Wait& wait)
{
    // Ticks compare by their signed difference: the tick wraps.
    for (std::uint32_t now = GetTickCountMs(); static_cast<std::int32_t>(now - due) < 0; now = GetTickCountMs()) {
        if (wait(due - now) || IsStopping()) {
            return true;
        }
    }
    // Catches a stop that came just as the time ran out, and covers a period of 0, where the loop
    // body is not entered.
    return IsStopping();
}

// Returns true at once if the flag is set already. The mutex is released while waiting, so Stop
// can take it; a wake-up without the flag continues the wait.
bool ClockWriter::WaitForStop(std::uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

bool ClockWriter::IsStopping()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

} // namespace detail

ServiceVRN::ServiceVRN() = default;

ServiceVRN::~ServiceVRN()
{
    // The writer's modifier refers to the slot's date/time source, so the thread must end while
    // the slots exist. The observers are removed next because the words hold plain pointers to the
    // modifiers; the tags must still be there.
    m_clockWriter.Stop();
    for (const auto& slot : m_slots) {
        for (TagValue* word : slot->control.All()) {
            word->GetData()->RemoveObserver(slot->modifier.get());
        }
    }
}

std::unique_ptr<detail::Slot> ServiceVRN::CreateSlot(std::vector<TagValue*> control, std::vector<TagValue*> status,
                                                     std::vector<TagValue*> dateTime, lq::CommunicationProxy handle,
                                                     PanelActionsAbs& actions)
{
    // On the heap from the start, because the modifier keeps a reference to slot->dateTime, which
    // must not move when the slot is returned or m_slots grows.
    auto slot = std::make_unique<detail::Slot>();
    slot->control = Control(std::move(control));
    slot->status = Status(std::move(status));
    if (slot->status.Count() > 0) {
        slot->status.SetBits(0, 0x0001, true);
    }
    if (!dateTime.empty()) {
        slot->dateTime.primary = std::make_unique<PlcDateTimeWords>(std::move(dateTime));
    }
    auto modifier = std::make_shared<detail::ControlModifierVRN>(slot->control, slot->status, slot->dateTime,
                                                                 std::move(handle), actions, m_clockWriter);
    for (TagValue* word : slot->control.All()) {
        if (slot->modifier) {
            word->GetData()->RemoveObserver(slot->modifier.get());
        }
    }
    slot->modifier = modifier;
    // Observing starts once the modifier is complete. The slot owns it; the words only borrow the
    // pointer, so it must be removed before the slot goes.
    for (TagValue* word : slot->control.All()) {
        word->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(modifier.get()));
    }
    return slot;
}

void ServiceVRN::BuildSlots(const std::vector<TagValue*>& control, const std::vector<TagValue*>& status,
                            const std::vector<TagValue*>& dateTime, const std::vector<lq::CommunicationProxy>& handles,
                            PanelActionsAbs& actions)
{
    // The position in the result is the communication index, and the order within a group is that
    // of the input, which thus decides which tag is word 0, 1 and so on. A first word with index 2
    // grows the result to three groups, two of them empty. Internal tags are left out.
    const auto group = [](const std::vector<TagValue*>& words) {
        std::vector<std::vector<TagValue*>> groups;
        for (TagValue* word : words) {
            const std::uint8_t comm = word->GetCommIndex();
            if (comm == TagValue::InternalCommIndex) {
                continue;
            }
            if (groups.size() <= comm) {
                groups.resize(comm + 1u);
            }
            groups[comm].push_back(word);
        }
        return groups;
    };
    auto controlGroups = group(control);
    auto statusGroups = group(status);
    auto dateTimeGroups = group(dateTime);
    std::vector<lq::CommunicationProxy> communication = handles;
    // The longest list sets the count and the others are padded, so an index that has only a
    // handle or only date/time words still gets a slot.
    const std::size_t count =
        std::max({controlGroups.size(), statusGroups.size(), dateTimeGroups.size(), communication.size()});
    controlGroups.resize(count);
    statusGroups.resize(count);
    dateTimeGroups.resize(count);
    communication.resize(count);
    // New entries start at -1, which GetSlot rejects, until their slot has been built.
    m_slotMap.resize(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        m_slots.push_back(CreateSlot(std::move(controlGroups[i]), std::move(statusGroups[i]),
                                     std::move(dateTimeGroups[i]), communication[i], actions));
        m_slotMap[i] = static_cast<std::int32_t>(m_slots.size() - 1);
    }
}

detail::Slot& ServiceVRN::GetSlot(std::uint8_t commIndex)
{
    if (commIndex >= m_slotMap.size() || m_slotMap[commIndex] < 0) {
        throw InvalidSlotIndex();
    }
    return *m_slots.at(static_cast<std::size_t>(m_slotMap[commIndex]));
}

// The try sits inside the loop, so a slot without the word does not keep the later ones from being
// set.
void ServiceVRN::SetBitAll(std::size_t word, unsigned bit, bool on)
{
    for (const auto& slot : m_slots) {
        try {
            slot->status.SetBits(word, static_cast<std::uint16_t>(1u << bit), on);
        } catch (const InvalidWordIndex&) {
        }
    }
}

// Higher numbers are ignored, so only the low byte of SW6 is used.
void ServiceVRN::SetSW6BitAll(unsigned bit, bool on)
{
    if (bit > 7) {
        return;
    }
    SetBitAll(6, bit, on);
}

void ServiceVRN::WriteStatusWord1All(std::uint16_t value)
{
    for (const auto& slot : m_slots) {
        try {
            slot->status.SetWord(1, value);
        } catch (const InvalidWordIndex&) {
        }
    }
}

// Slots are served one after another, and each one that has SW2 costs a synchronous write and a 2
// ms pause on the calling thread.
void ServiceVRN::SetRecipeLoadStatusAll(bool on)
{
    for (const auto& slot : m_slots) {
        try {
            slot->modifier->SetRecipeLoadStatus(on);
        } catch (const InvalidWordIndex&) {
        }
    }
}

// An unknown index gives false, just like a failed read, so the caller cannot tell them apart.
bool ServiceVRN::ReadPlcDateTime(std::uint8_t commIndex)
{
    try {
        return GetSlot(commIndex).modifier->ReadPlcDateTime();
    } catch (const InvalidSlotIndex&) {
        return false;
    }
}

bool ServiceVRN::WritePlcDateTime(std::uint8_t commIndex)
{
    try {
        return GetSlot(commIndex).modifier->WritePlcDateTime();
    } catch (const InvalidSlotIndex&) {
        return false;
    }
}

void ServiceVRN::DetachCommunicationsAll()
{
    // The clock writer writes through a slot's communication: it ends before they go.
    m_clockWriter.Stop();
    // The modifiers stay in place and keep observing; they merely get an empty proxy for later
    // transfers.
    for (const auto& slot : m_slots) {
        slot->modifier->SetCommunication({});
    }
}

// Tests the requests without waiting for a word to change. An extra call starts nothing twice,
// since the modifiers remember the edges they have handled.
void ServiceVRN::UpdateAll()
{
    for (const auto& slot : m_slots) {
        try {
            slot->modifier->Update();
        } catch (const InvalidWordIndex&) {
        }
    }
}

} // namespace Tag::CS
