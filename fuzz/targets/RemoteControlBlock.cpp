// The remote-control link's shared block, whose words the remote-access process writes: the
// input gives the block's size and first contents, then a sequence of what happens while the
// link is open (the peer changes a word and signals, the runtime reads a state or switches a
// permission, callbacks come and go, the link closes and opens again).

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "platform/hwservices/SharedEvent.h"
#include "platform/hwservices/SharedMemoryBlock.h"
#include "services/RemoteControl.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

std::atomic<uint32_t> g_calls{0};

// The peer may store any 32-bit word in the block, yet what arrives here must already be cut down
// to a type of 0 to 2 and a value of 0 or 1.
void CountChange(uint32_t type, uint32_t value)
{
    Fuzz::Check(type <= 2 && value <= 1, "a change names a known type and a flag");
    g_calls.fetch_add(1);
}

// A second function with its own address, so that an unregister can name another callback than the
// one registered.
void OtherCallback(uint32_t, uint32_t) {}

// The names are built and set once, on the first call, which must come before the link is opened.
// The process id in the suffix keeps fuzzers running side by side off each other's objects.
const RemoteControl::ObjectNames& Names()
{
    static const RemoteControl::ObjectNames names = [] {
        const std::string suffix = "-fuzz-" + std::to_string(::getpid());
        RemoteControl::ObjectNames n;
        n.block += suffix;
        n.stateEvent += suffix;
        n.relayEvent += suffix;
        RemoteControl::SetObjectNames(n);
        // The events outlive each input and are removed only here, at exit. atexit takes a plain
        // function, so the lambda can't capture the names and asks for them again.
        std::atexit([] {
            const RemoteControl::ObjectNames current = RemoteControl::GetObjectNames();
            HwApi::SharedMemoryBlock::Unlink(current.block);
            HwApi::SharedEvent::Unlink(current.stateEvent);
            HwApi::SharedEvent::Unlink(current.relayEvent);
        });
        return n;
    }();
    return names;
}

} // namespace

HMI_FUZZ_TARGET(remote_control)
{
    using HwApi::SharedEvent;
    using HwApi::SharedMemoryBlock;
    const RemoteControl::ObjectNames& names = Names();
    Fuzz::Input input(data, size);
    // From 4 to 64 bytes, so there is at least one whole word for the peer to change.
    const size_t blockSize = 4 + input.U8() % 61; // also smaller than the runtime needs
    auto block = SharedMemoryBlock::Create(names.block, blockSize);
    auto state = SharedEvent::CreateOrOpen(names.stateEvent, true, false);
    auto relay = SharedEvent::CreateOrOpen(names.relayEvent, false, false);
    if (!block || !state || !relay) {
        Fuzz::Fail("the peer's block and events can be made");
    }
    const std::vector<uint8_t> contents = input.Bytes(blockSize);
    if (!contents.empty()) {
        std::memcpy(block->Data(), contents.data(), contents.size());
    }

    RemoteControlOpen();
    for (int step = 0; step < 64 && !input.Empty(); ++step) {
        switch (input.U8() % 7) {
        case 0: {
            // Starts outside 0 and 1, so a read that reports success without setting the value
            // fails the check.
            uint8_t value = 7;
            if (RemoteControlReadState(input.U8() % 4, &value) == 0) {
                Fuzz::Check(value <= 1, "a state is 0 or 1");
            }
            break;
        }
        case 1:
            RemoteControlSetControlFlag(input.U8() % 4, input.Bool());
            break;
        case 2: {
            // Picks a whole word inside the block: a size of 10 has two, at 0 and 4, and its last
            // two bytes are not written here.
            const size_t offset = (input.U8() % (blockSize / 4)) * 4;
            std::atomic_ref<uint32_t>(block->Word(offset)).store(input.U32());
            (input.Bool() ? relay->Set() : state->Pulse());
            break;
        }
        case 3:
            RemoteControlRegisterCallback(input.Bool() ? &CountChange : &OtherCallback);
            break;
        case 4:
            RemoteControlUnregisterCallback(input.Bool() ? &CountChange : &OtherCallback);
            break;
        // Closing and opening come in any order, so a link may be closed twice or opened while
        // already open.
        case 5:
            RemoteControlClose();
            break;
        default:
            RemoteControlOpen();
            break;
        }
    }
    // The link's state would carry over to the next input, so it is closed and both callbacks are
    // taken off, registered or not. Unlinking the block lets the next input make one of its own
    // size.
    RemoteControlClose();
    RemoteControlUnregisterCallback(&CountChange);
    RemoteControlUnregisterCallback(&OtherCallback);
    SharedMemoryBlock::Unlink(names.block);
}
