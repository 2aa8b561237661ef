/*
 * Turns request bits in a slot's control words into panel actions and answers them with
 * acknowledge bits in the status words. Register ties a bit test, an acknowledge mask and an
 * action together for a handshake; Update steps the handshakes in a fixed order, with the touch
 * switch and the CW3 copy in between. Step and the completion handed to the action share two
 * flags, and whichever of them comes last clears the acknowledge. Completions hold shared state
 * instead of the modifier, so they can outlive it.
 */
#include "communication/ControlModifier.h"

#include "communication/CommunicationDirectory.h"
#include "communication/PanelActions.h"
#include "utility/SystemMessagePosters.h"
#include "tags/TagValue.h"
#include "utility/Exceptions.h"

#include <chrono>
#include <thread>

namespace Tag::CS::detail {

// The constructor samples the test once, so a request already set when the detector is built gives
// no rising edge until Falling has reported its end. m_last changes only with a reported edge, so
// one rise is reported once however often this is called.
bool RequestEdgeDetector::Rising()
{
    if (m_test() && !m_last) {
        m_last = true;
        return true;
    }
    return false;
}

// Arms Rising again. Only the levels at the calls are compared: a fall and a new rise between two
// calls go unnoticed.
bool RequestEdgeDetector::Falling()
{
    if (!m_test() && m_last) {
        m_last = false;
        return true;
    }
    return false;
}

namespace detail {

// Throws InvalidWordIndex from SetBits, before any write or pause, when the slot lacks the word. A
// mask of several bits is set or cleared as a whole: 0x00C0 turns on bits 6 and 7 whichever of
// them was requested.
void StatusBitSetterAndSyncer::operator()(bool on) const
{
    m_shared->status.SetBits(m_word, m_mask, on);
    // Copies the proxy under the mutex and releases it before the write, so a slow transfer does
    // not block SetCommunication.
    lq::CommunicationProxy handle = m_shared->Communication();
    handle.PriorityWriteSync(m_shared->statusList);
    std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the PLC needs the words apart
}

void StatusBitResetter::operator()() const
{
    // done is stored before requestGone is read, while Step stores requestGone before it reads
    // done. These operations are sequentially consistent, so at least one side sees both flags set
    // and clears the acknowledge. If both do, the second clear leaves the same bits.
    m_state->done.exchange(1);
    if (m_state->requestGone.load()) {
        m_state->acknowledge(false);
    }
}

// The state sits behind a shared_ptr because copies of the completion may still use it after this
// object is destroyed.
OperationWithHandshake::OperationWithHandshake(RequestEdgeDetector detector,
                                               std::function<void(StatusBitResetter)> action,
                                               StatusBitSetterAndSyncer acknowledge)
    : m_detector(std::move(detector)),
      m_action(std::move(action)),
      m_state(std::make_shared<OperationState>(std::move(acknowledge)))
{
}

// Does nothing without an edge. If the request falls while the action still runs, requestGone
// becomes 1 but done is 0, so the acknowledge stays; the completion then sets done, finds
// requestGone at 1 and clears it.
void OperationWithHandshake::Step()
{
    if (m_detector.Rising()) {
        // Both flags are reset before the action starts, because it may call its completion before
        // it returns. A later reset would wipe out that done, and the fall of the request would
        // not clear the acknowledge.
        m_state->done.exchange(0);
        m_state->requestGone.exchange(0);
        m_state->acknowledge(true);
        m_action(StatusBitResetter(m_state));
    } else if (m_detector.Falling()) {
        m_state->requestGone.exchange(1);
        if (m_state->done.load()) {
            // Reuses the completion for the clearing: requestGone was set just above, so the call
            // goes on to acknowledge(false).
            const StatusBitResetter completion(m_state);
            completion();
        }
    }
}

} // namespace detail

namespace {

// True when one or more bits of the mask are set. With 0x00E0, a change from 0x0020 to 0x0040
// keeps the result true, so it makes no new edge.
bool Bit(const Control& control, std::size_t word, std::uint16_t mask)
{
    return (control.Get(word) & mask) != 0;
}

// Completions of asynchronous transfers come on library threads: the acknowledge is cleared on
// the GUI thread.
std::function<void(bool)> PostToGui(detail::StatusBitResetter done)
{
    return [done](bool) { GuiCallQueue::Instance().Post([done] { done(); }); };
}

} // namespace

ControlModifierVRN::ControlModifierVRN(const Control& control, const Status& status, DateTimeSourcePair& dateTime,
                                       lq::CommunicationProxy communication, PanelActionsAbs& actions,
                                       ClockWriter& clockWriter)
    : m_control(control),
      m_status(status),
      m_dateTime(dateTime),
      m_actions(actions),
      m_clockWriter(clockWriter),
      m_shared(std::make_shared<ModifierShared>())
{
    m_shared->communication = communication;
    m_shared->clockCommunication = communication;
    m_shared->status = status;
    // An acknowledge sends this whole list, so echoes and other status bits travel with it.
    for (TagValue* word : status.All()) {
        m_shared->statusList.push_back(word->GetData());
    }
    // Comes last, since it copies m_shared into the handshakes and samples the request bits.
    // shared_from_this does not work yet during construction; the clock action calls it only when
    // it runs.
    Register();
}

// Only the pointer of the name is kept, so it must outlive the modifier, as the string literals
// passed by Register do.
void ControlModifierVRN::AddHandshake(const char* name, std::function<bool()> request, std::size_t ackWord,
                                      std::uint16_t ackMask, std::function<void(detail::StatusBitResetter)> action)
{
    // Each request bit lies in the control word of the same number as its acknowledge. A project
    // without that word is told without an exception: the first one a process throws costs the
    // start a tenth of a millisecond, and most projects have no control words at all.
    if (m_control.Has(ackWord)) {
        try {
            auto operation = std::make_shared<detail::OperationWithHandshake>(
                RequestEdgeDetector(std::move(request)), std::move(action),
                detail::StatusBitSetterAndSyncer(m_shared, ackWord, ackMask));
            m_operations.push_back({name, [operation] { operation->Step(); }, false});
            return;
        } catch (const InvalidWordIndex&) {
        }
    }
    m_operations.push_back({name, [] {}, true}); // its words are missing: it never runs
}

void ControlModifierVRN::Register()
{
    // Drives the recipe-load bits of SW2 outside the handshake: no request and no flag takes part,
    // so they stay as the caller last set them unless the RecipeLoad handshake changes them.
    detail::StatusBitSetterAndSyncer recipeStatus(m_shared, 2, 0x00C0);
    m_loadRecipeBySpecFunc = [recipeStatus](bool on) { recipeStatus(on); };
    // The request tests capture this copy. It shares the tags, so they read the current word
    // values without needing the modifier.
    const Control control = m_control;

    AddHandshake("ScreenChanger", [control] { return Bit(control, 0, 0x1000); }, 0, 0x1000,
                 [this](detail::StatusBitResetter done) {
                     // Only a change that was made is acknowledged as done: after a refused one
                     // the acknowledge stays set (SW1 keeps the screen shown) until the next request.
                     m_actions.ChangeScreen(m_control.Get(1), [done](bool changed) {
                         if (changed) {
                             done();
                         }
                     });
                 });
    AddHandshake("ErrorRefresher", [control] { return Bit(control, 0, 0x00E0); }, 0, 0x00E0,
                 [this](detail::StatusBitResetter done) {
                     // The completion captures this pointer and not the modifier, which may be
                     // gone by then. The actions object itself has to live until the posted
                     // refresh has run.
                     PanelActionsAbs* actions = &m_actions;
                     try {
                         CommunicationDirectory::Instance().PriorityReadAsyncA(
                             m_shared->Communication(), [done, actions](bool) {
                                 GuiCallQueue::Instance().Post([done] { done(); });
                                 GuiCallQueue::Instance().Post([actions] { actions->RefreshAlarms(); });
                             });
                     } catch (const std::logic_error& error) {
                         SystemMessage::PostError(std::string("Error refresh: ") + error.what(),
                                                  SystemMessage::Action::None);
                         // Ends the handshake although the read failed to start, so that the
                         // acknowledge can still fall with the request.
                         done();
                     }
                 });
    AddHandshake("DateTimeSyncRead", [control] { return Bit(control, 0, 0x0400); }, 0, 0x0400,
                 [this](detail::StatusBitResetter done) {
                     // The result is not passed on: the acknowledge means that the attempt is
                     // over, not that the clock was set.
                     ReadPlcDateTime();
                     done();
                 });
    AddHandshake("DateTimeSyncWrite", [control] { return Bit(control, 0, 0x0800); }, 0, 0x0800,
                 [this](detail::StatusBitResetter done) {
                     try {
                         // Returns once the thread is started, so the handshake ends while the
                         // writer goes on for as long as the request bit stays set. The shared
                         // pointer keeps the modifier alive for the thread. When a writer runs
                         // already, Start returns false and nothing new begins.
                         m_clockWriter.Start(shared_from_this(), m_control);
                     } catch (const KTN::Utility::SystemError&) {
                         SystemMessage::PostError("The PLC clock writer could not be started",
                                                  SystemMessage::Action::None);
                     }
                     done();
                 });
    AddHandshake("DataSync", [control] { return Bit(control, 0, 0x8000); }, 0, 0x8000,
                 [](detail::StatusBitResetter done) {
                     CommunicationDirectory::Instance().SyncAllCommunications(PostToGui(done));
                 });
    AddHandshake("RecipeLoad", [control] { return Bit(control, 2, 0x00C0); }, 2, 0x00C0,
                 [this](detail::StatusBitResetter done) {
                     const std::uint16_t request = m_control.Get(5);
                     // CW5 packs both numbers: 0x0123 gives recipe 3 and entry 0x012, that is 18.
                     // The two masked writes below put them back together as 0x0123 in SW5, and
                     // only after the load was accepted.
                     const auto recipe = static_cast<std::uint8_t>(request & 0x000F);
                     const auto entry = static_cast<std::uint16_t>(request >> 4);
                     if (!m_actions.LoadRecipe(recipe, entry, [done] { done(); })) {
                         SystemMessage::PostRecipeNotFound(recipe, SystemMessage::Action::None);
                         done(); // the PLC must not wait for a load that never comes
                         return;
                     }
                     m_status.SetMasked(5, 0xFFF0, static_cast<std::uint16_t>(entry << 4));
                     m_status.SetMasked(5, 0x000F, recipe);
                 });
    AddHandshake("StringSync", [control] { return Bit(control, 2, 0x0800); }, 2, 0x0800,
                 [this](detail::StatusBitResetter done) {
                     try {
                         CommunicationDirectory::Instance().PriorityReadAsyncB(m_shared->Communication(),
                                                                               PostToGui(done));
                     } catch (const std::logic_error& error) {
                         SystemMessage::PostError(std::string("String synchronisation: ") + error.what(),
                                                  SystemMessage::Action::None);
                         done();
                     }
                 });
    AddHandshake("FuncExecute", [control] { return Bit(control, 2, 0x8000); }, 2, 0x8000,
                 [this](detail::StatusBitResetter done) {
                     // The control words are read before the first echo is written, so a missing
                     // one throws while SW3 to SW5 are still unchanged.
                     const std::uint16_t cw2 = m_control.Get(2);
                     const std::uint16_t id = m_control.Get(3);
                     const std::uint16_t first = m_control.Get(4);
                     const std::uint16_t second = m_control.Get(5);
                     m_status.SetWord(3, id);
                     m_status.SetWord(4, first);
                     m_status.SetWord(5, second);
                     const bool flag = (cw2 & 0x4000) != 0;
                     m_actions.ExecuteFunctionFromPlc(id, first, second, flag, [done] { done(); });
                     // Changes bit 14 alone, because SW2 also carries the acknowledges, among them
                     // bit 15 of this very operation.
                     m_status.SetBits(2, 0x4000, flag);
                 });
}

// Also false for names that were not registered, such as Touch and CW3, which Update handles
// without an entry in the list.
bool ControlModifierVRN::HasOperation(const char* name) const
{
    for (const Named& operation : m_operations) {
        if (std::string(operation.name) == name) {
            return !operation.dummy;
        }
    }
    return false;
}

// Which word changed does not matter: Update tests the requests anew, and the edge memory keeps a
// pending one from starting twice.
void ControlModifierVRN::OnUpdate(DataModel::DataAbs* data)
{
    if (data) {
        Update();
    }
}

// Has no acknowledge. m_touchLast starts as false, so a bit already set at the first update
// disables the touchscreen, whereas a handshake ignores a request that was set at construction.
void ControlModifierVRN::TouchSwitch()
{
    try {
        const bool off = Bit(m_control, 2, 0x0002);
        if (off && !m_touchLast) {
            m_touchLast = true;
            m_actions.DisableTouchscreen();
        } else if (!off && m_touchLast) {
            m_touchLast = false;
            m_actions.EnableTouchscreen();
        }
    } catch (const InvalidWordIndex&) {
    }
}

// Runs at each update without a request bit. If CW3 or SW3 is missing, nothing is written.
void ControlModifierVRN::CopyCw3()
{
    try {
        m_status.SetWord(3, m_control.Get(3));
    } catch (const InvalidWordIndex&) {
    }
}

void ControlModifierVRN::Update()
{
    // This table decides the running order, not the order of registration, and a handshake whose
    // name is absent here would not run. FuncExecute comes after RecipeLoad, so when both rise in
    // one update its echo of CW5 is the one left in SW5.
    static const char* const order[] = {"ErrorRefresher", "DateTimeSyncRead", "DateTimeSyncWrite", "ScreenChanger",
                                        "DataSync",       "Touch",            "RecipeLoad",        "StringSync",
                                        "CW3",            "FuncExecute"};
    for (const char* name : order) {
        if (std::string(name) == "Touch") {
            TouchSwitch();
            continue;
        }
        if (std::string(name) == "CW3") {
            CopyCw3();
            continue;
        }
        for (Named& operation : m_operations) {
            if (std::string(operation.name) == name) {
                try {
                    operation.step();
                } catch (const InvalidWordIndex&) {
                    // a word the operation needs is missing: the next operation runs
                }
            }
        }
    }
}

// The local time is set only if the read succeeded, since the second call is skipped after a
// failed first one.
bool ControlModifierVRN::ReadPlcDateTime()
{
    DateTimeSource& source = *m_dateTime.primary;
    lq::CommunicationProxy handle = m_shared->ClockCommunication();
    return handle.PriorityReadSync(source.GetDataList()) && source.SetLocalTime();
}

// Also runs on the clock writer's thread. The words are filled before they are sent; if that
// fails, nothing is written.
bool ControlModifierVRN::WritePlcDateTime()
{
    DateTimeSource& source = *m_dateTime.primary;
    if (!source.StoreLocalTime()) {
        return false;
    }
    lq::CommunicationProxy handle = m_shared->ClockCommunication();
    return handle.PriorityWriteSync(source.GetDataList());
}

// Throws InvalidWordIndex when the slot has no SW2. The status write and its pause happen on the
// calling thread.
void ControlModifierVRN::SetRecipeLoadStatus(bool on)
{
    m_loadRecipeBySpecFunc(on);
}

// Both handles change under one lock. A transfer that has already fetched its copy goes on with
// the old one.
void ControlModifierVRN::SetCommunication(lq::CommunicationProxy communication)
{
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->communication = communication;
    m_shared->clockCommunication = communication;
}

} // namespace Tag::CS::detail
