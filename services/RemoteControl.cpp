/*
 * Joins a shared block and keeps one link to it per process. Opening caches the watched words and
 * starts two threads: one turns signals of the relay event into pulses of the state event, the
 * other wakes on the state event, compares the words with the cache and calls the registered
 * callbacks. Setting a flag changes a count in the block and pulses the state event itself, so
 * this process's own changes are reported along the same path. The callback list has its own lock
 * and does not depend on the link, so callbacks can be registered before it opens.
 */
#include "services/RemoteControl.h"

#include "platform/hwservices/HwApi.h"
#include "platform/hwservices/SharedEvent.h"
#include "platform/hwservices/SharedMemoryBlock.h"
#include "platform/os/KernelObject.h"
#include "platform/os/Thread.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using HwApi::SharedEvent;
using HwApi::SharedMemoryBlock;

// The client state: one per process, all of it under the link lock.
struct Link {
    std::mutex lock;
    // Atomic because both threads test it in their loops without the link lock.
    std::atomic<bool> stop{false};
    std::unique_ptr<SharedMemoryBlock> block;
    // The threads and RemoteControlSetControlFlag hold copies of their own, so an event lives
    // until its last user is done, even after the link has dropped it.
    std::shared_ptr<SharedEvent> stateEvent;
    std::shared_ptr<SharedEvent> relayEvent;
    Os::ObjectHandle stateListener = nullptr;
    Os::ObjectHandle eventRelay = nullptr;
    uint32_t stateSetCount = 0; // of the state event, taken before the words were cached
    // Raw words as last seen, not the 0 or 1 handed to callbacks.
    uint32_t connected = 0;
    uint32_t controlDisable = 0;
    uint32_t inputDisable = 0;
    std::array<uint32_t, 3> ownForbids{}; // by type; types 1 and 2 are used
    RemoteControl::ObjectNames names;
};

struct Callbacks {
    std::mutex lock;
    std::vector<RemoteControlCallback> list; // registration order, each at most once
};

Link& TheLink() {
    static Link link;
    return link;
}

Callbacks& TheCallbacks() {
    static Callbacks callbacks;
    return callbacks;
}

// Goes through atomic_ref because another process may change the word at the same moment.
uint32_t LoadWord(const SharedMemoryBlock& block, size_t offset) {
    return std::atomic_ref<uint32_t>(block.Word(offset)).load();
}

void IncrementWord(const SharedMemoryBlock& block, size_t offset) {
    std::atomic_ref<uint32_t>(block.Word(offset)).fetch_add(1);
}

// One compare-and-exchange: the word is decremented only while it is above 0.
bool DecrementWordAboveZero(const SharedMemoryBlock& block, size_t offset) {
    std::atomic_ref<uint32_t> word(block.Word(offset));
    uint32_t current = word.load();
    // A failed exchange reloads current, so the test against 0 is repeated on the fresh value.
    // Plain subtraction from 0 would wrap to 4294967295, which reads as forbidden.
    while (current != 0) {
        if (word.compare_exchange_weak(current, current - 1)) {
            return true;
        }
    }
    return false;
}

void CallCallbacks(uint32_t type, uint32_t value) {
    Callbacks& callbacks = TheCallbacks();
    // Held during the calls, so unregistering waits for a running callback. ComparePass already
    // holds the link lock here: code holding this lock must not take the link lock, and a callback
    // must not call functions that do, such as RemoteControlReadState.
    std::lock_guard<std::mutex> guard(callbacks.lock);
    for (const RemoteControlCallback callback : callbacks.list) {
        callback(type, value);
    }
}

// Reports a changed word: compared with its cached copy under the link lock, in the order
// connected, control, input.
void ComparePass(Link& link) {
    std::lock_guard<std::mutex> guard(link.lock);
    if (!link.block) {
        return;
    }
    const struct {
        size_t offset;
        uint32_t* cache;
        uint32_t type;
        bool allowedWhenZero;
    } words[] = {{RemoteControl::ConnectedOffset, &link.connected, 0, false},
                 {RemoteControl::ControlDisableOffset, &link.controlDisable, 1, true},
                 {RemoteControl::InputDisableOffset, &link.inputDisable, 2, true}};
    for (const auto& word : words) {
        const uint32_t current = LoadWord(*link.block, word.offset);
        // Raw counts are compared, not their meaning: a control word going from 1 to 2 is reported
        // again as type 1, value 0, and from 2 to 0 as value 1.
        if (current != *word.cache) {
            *word.cache = current;
            CallCallbacks(word.type, word.allowedWhenZero ? (current == 0 ? 1 : 0) : (current != 0 ? 1 : 0));
        }
    }
}

uint32_t StateListener(void* argument) {
    Link& link = *static_cast<Link*>(argument);
    std::shared_ptr<SharedEvent> event;
    uint32_t seen = 0;
    {
        std::lock_guard<std::mutex> guard(link.lock);
        event = link.stateEvent;
        seen = link.stateSetCount;
    }
    // The count is taken before each pass (the first one before the words were cached), so a
    // change made meanwhile wakes the next wait.
    while (!link.stop.load()) {
        if (!event->WaitAfter(seen, Os::Infinite)) {
            continue;
        }
        seen = event->SetCount();
        // The wake may come from CloseLocked instead of a changed word.
        if (link.stop.load()) {
            break;
        }
        ComparePass(link);
    }
    return 0;
}

uint32_t EventRelay(void* argument) {
    Link& link = *static_cast<Link*>(argument);
    std::shared_ptr<SharedEvent> relay;
    std::shared_ptr<SharedEvent> state;
    {
        std::lock_guard<std::mutex> guard(link.lock);
        relay = link.relayEvent;
        state = link.stateEvent;
    }
    // Stop is tested after the pulse, so the Set in CloseLocked still causes one last pulse before
    // this thread ends.
    while (!link.stop.load()) {
        if (relay->Wait(Os::Infinite)) {
            state->Pulse();
        }
    }
    return 0;
}

// The thread starts suspended so that its priority is in place before it runs. The caller gets
// null on failure, otherwise a handle that CloseLocked later waits for and closes.
Os::ObjectHandle StartListener(Os::ThreadProc proc, Link& link) {
    const Os::ObjectHandle thread = Os::CreateThread(proc, &link, true, nullptr);
    if (thread != nullptr) {
        Os::SetThreadPriority(thread, Os::ThreadPriorityHighest);
        Os::ResumeThread(thread);
    }
    return thread;
}

// Ends the threads and closes the link. Called with the lock held; lets go of it while it
// waits, so that a listener that woke just before can finish its pass. The link is closed in
// any case; HWAPI_SystemCallFailed tells that a thread could not be waited for or released.
uint32_t CloseLocked(Link& link, std::unique_lock<std::mutex>& lock) {
    if (link.block) {
        DecrementWordAboveZero(*link.block, RemoteControl::UserCountOffset);
        // Forbids of this runtime end with it.
        for (uint32_t type = 1; type <= 2; ++type) {
            const size_t offset = type == 1 ? RemoteControl::ControlDisableOffset : RemoteControl::InputDisableOffset;
            // Takes back exactly what this runtime added: with a word of 3 and 2 own forbids it
            // stops at 1, which belongs to another user.
            for (; link.ownForbids[type] != 0; --link.ownForbids[type]) {
                DecrementWordAboveZero(*link.block, offset);
            }
        }
    }
    // Must come before the wake-ups below; a thread woken earlier could find the flag still false
    // and go back to waiting without end.
    link.stop.store(true);
    if (link.relayEvent) {
        link.relayEvent->Set(); // the relay pulses the state event and ends; the listener sees the stop
    }
    if (link.stateEvent) {
        link.stateEvent->Pulse(); // also when the relay never started
    }
    // The handles are taken out of the link while the lock is held, so another close during the
    // unlocked wait cannot close them a second time.
    const Os::ObjectHandle threads[] = {link.stateListener, link.eventRelay};
    link.stateListener = nullptr;
    link.eventRelay = nullptr;
    lock.unlock();
    uint32_t result = HwApi::HWAPI_Success;
    for (const Os::ObjectHandle thread : threads) {
        if (thread != nullptr) {
            const bool ended = Os::WaitForSingleObject(thread, Os::Infinite) == Os::WaitObject0;
            const bool released = Os::CloseHandle(thread);
            if (!ended || !released) {
                result = HwApi::HWAPI_SystemCallFailed;
            }
        }
    }
    lock.lock();
    // Dropped only after the waits, since a last pass may still read the block.
    link.stateEvent.reset();
    link.relayEvent.reset();
    link.block.reset();
    link.ownForbids.fill(0);
    return result;
}

} // namespace

uint32_t RemoteControlOpen() {
    Link& link = TheLink();
    std::unique_lock<std::mutex> lock(link.lock);
    if (link.block) {
        return HwApi::HWAPI_Success; // open already
    }
    // An earlier close leaves this set, and new threads would end at once.
    link.stop.store(false);
    link.block = SharedMemoryBlock::OpenExisting(link.names.block, RemoteControl::BlockWords);
    if (!link.block) {
        return HwApi::HWAPI_Failure; // no remote-access process: the runtime never makes the block
    }
    link.stateEvent = SharedEvent::CreateOrOpen(link.names.stateEvent, true, false);
    if (link.stateEvent) {
        // A change between this count and the loads below costs at most one pass that finds
        // nothing new; in the opposite order it could go unnoticed until the next signal.
        link.stateSetCount = link.stateEvent->SetCount();
    }
    link.connected = LoadWord(*link.block, RemoteControl::ConnectedOffset);
    link.controlDisable = LoadWord(*link.block, RemoteControl::ControlDisableOffset);
    link.inputDisable = LoadWord(*link.block, RemoteControl::InputDisableOffset);
    if (link.stateEvent) {
        link.stateListener = StartListener(&StateListener, link);
    }
    if (link.stateListener != nullptr) {
        link.relayEvent = SharedEvent::CreateOrOpen(link.names.relayEvent, false, false);
    }
    if (link.relayEvent) {
        link.eventRelay = StartListener(&EventRelay, link);
    }
    // Each step above runs only if the one before it worked, so this single handle reveals a
    // failure anywhere in the chain.
    if (link.eventRelay == nullptr) {
        link.ownForbids.fill(0);
        // With the block moved out, CloseLocked leaves the user count alone, which has not been
        // raised yet. The local owner keeps the memory until the threads have been waited for.
        std::unique_ptr<SharedMemoryBlock> block = std::move(link.block);
        CloseLocked(link, lock);
        return HwApi::HWAPI_Failure;
    }
    IncrementWord(*link.block, RemoteControl::UserCountOffset);
    return HwApi::HWAPI_Success;
}

// Closing a link that is not open finds nothing to undo and returns success.
uint32_t RemoteControlClose() {
    Link& link = TheLink();
    std::unique_lock<std::mutex> lock(link.lock);
    return CloseLocked(link, lock);
}

// Reads the live word, which can be newer than the last value reported to callbacks. A control
// count of 2 gives 0, a count of 0 gives 1.
uint32_t RemoteControlReadState(uint32_t type, uint8_t* value) {
    if (value == nullptr) {
        return HwApi::HWAPI_InvalidArgument;
    }
    Link& link = TheLink();
    std::lock_guard<std::mutex> guard(link.lock);
    if (!link.block) {
        return HwApi::HWAPI_Failure;
    }
    switch (type) {
    case 0:
        *value = LoadWord(*link.block, RemoteControl::ConnectedOffset) != 0 ? 1 : 0;
        return HwApi::HWAPI_Success;
    case 1:
        *value = LoadWord(*link.block, RemoteControl::ControlDisableOffset) == 0 ? 1 : 0;
        return HwApi::HWAPI_Success;
    case 2:
        *value = LoadWord(*link.block, RemoteControl::InputDisableOffset) == 0 ? 1 : 0;
        return HwApi::HWAPI_Success;
    default:
        *value = 0;
        return HwApi::HWAPI_Failure;
    }
}

uint32_t RemoteControlSetControlFlag(uint32_t type, bool allowed) {
    Link& link = TheLink();
    std::shared_ptr<SharedEvent> state;
    {
        std::lock_guard<std::mutex> guard(link.lock);
        if (!link.block || (type != 1 && type != 2)) {
            return HwApi::HWAPI_Failure;
        }
        const size_t offset = type == 1 ? RemoteControl::ControlDisableOffset : RemoteControl::InputDisableOffset;
        // An allow without an own forbid leaves the word as it is and still returns success.
        if (!allowed) {
            IncrementWord(*link.block, offset);
            ++link.ownForbids[type];
        } else if (link.ownForbids[type] != 0) {
            --link.ownForbids[type];
            DecrementWordAboveZero(*link.block, offset);
        }
        // Copied so that the pulse can happen outside the lock, which the woken listener needs for
        // its pass, and so that a close in between cannot destroy the event.
        state = link.stateEvent;
    }
    // Woken at once, the listener makes one pass and reports the changed word.
    const Os::ObjectHandle self = Os::GetCurrentThread();
    const int priority = Os::GetThreadPriority(self);
    Os::SetThreadPriority(self, Os::ThreadPriorityTimeCritical);
    state->Pulse();
    Os::SetThreadPriority(self, priority);
    return HwApi::HWAPI_Success;
}

uint32_t RemoteControlRegisterCallback(RemoteControlCallback callback) {
    if (callback == nullptr) {
        return HwApi::HWAPI_InvalidArgument;
    }
    Callbacks& callbacks = TheCallbacks();
    std::lock_guard<std::mutex> guard(callbacks.lock);
    // A second entry would make each change arrive twice.
    if (std::find(callbacks.list.begin(), callbacks.list.end(), callback) != callbacks.list.end()) {
        return HwApi::HWAPI_Failure;
    }
    callbacks.list.push_back(callback);
    return HwApi::HWAPI_Success;
}

uint32_t RemoteControlUnregisterCallback(RemoteControlCallback callback) {
    if (callback == nullptr) {
        return HwApi::HWAPI_InvalidArgument;
    }
    Callbacks& callbacks = TheCallbacks();
    std::lock_guard<std::mutex> guard(callbacks.lock);
    const auto it = std::find(callbacks.list.begin(), callbacks.list.end(), callback);
    if (it == callbacks.list.end()) {
        return HwApi::HWAPI_Failure;
    }
    callbacks.list.erase(it);
    return HwApi::HWAPI_Success;
}

namespace RemoteControl {

// While the link is open the call is ignored without notice; new names take effect at the next
// open.
void SetObjectNames(const ObjectNames& names) {
    Link& link = TheLink();
    std::lock_guard<std::mutex> guard(link.lock);
    if (!link.block) {
        link.names = names;
    }
}

ObjectNames GetObjectNames() {
    Link& link = TheLink();
    std::lock_guard<std::mutex> guard(link.lock);
    return link.names;
}

} // namespace RemoteControl
