#pragma once
// A process-wide slot for an object that another layer provides and tests replace: the code that
// uses it asks the slot, the code that provides it installs itself, and a do-nothing default
// answers while nothing is installed. Every such slot of the runtime is this template, so that
// they all keep the same rules:
//
// - Get and Installed answer from any thread without a lock.
// - Install and Remove are atomic, but the slot neither owns nor keeps alive what is installed:
//   whoever installs an object removes it again before destroying it, at a time when no other
//   thread can be inside a call on it (start-up and shut-down, on the main thread).
// - Finalize forbids any later installation (ReplaceableFinalized is thrown). The installed object
//   may still be removed by its owner, so that nothing ever points to a destroyed object; the
//   default answers after that.
// - The default is made on first use and never destroyed: it still answers while static objects
//   are destroyed at the end of the process.
//
// A slot without a default type (NoDefault) has no Get: Installed is null while nothing is
// installed, and the callers check it.
//
// Right:  using TagSubscriberSlot = Os::Replaceable<TagSubscriberAbs, TagSubscriberNull>;
//         TagSubscriberSlot::Get().Update();
// Wrong:  static TagSubscriberAbs* s_current; ... if (s_current) s_current->Update();
//         (an unguarded pointer, a default of its own, and rules nobody wrote down)

#include <atomic>
#include <stdexcept>
#include <type_traits>

namespace Os {

// An installation after Finalize.
class ReplaceableFinalized : public std::logic_error {
public:
    ReplaceableFinalized() : std::logic_error("the slot is finalized; nothing else can be installed") {}
};

// The default type of a slot that has none.
struct NoDefault {};

template <class Interface, class Default = NoDefault>
class Replaceable {
    static constexpr bool HasDefault = !std::is_same_v<Default, NoDefault>;
    static_assert(!HasDefault || std::is_base_of_v<Interface, Default>, "the default must implement the interface");

public:
    Replaceable() = delete;

    // The installed object, else the default.
    static Interface& Get() noexcept
        requires HasDefault
    {
        Interface* installed = s_current.load(std::memory_order_acquire);
        return installed != nullptr ? *installed : DefaultObject();
    }

    // The installed object; null while the default answers.
    static Interface* Installed() noexcept { return s_current.load(std::memory_order_acquire); }

    // Installs the object (null: back to the default) and returns the one installed before (null
    // for the default).
    static Interface* Install(Interface* object)
    {
        if (s_finalized.load(std::memory_order_acquire)) {
            throw ReplaceableFinalized();
        }
        return s_current.exchange(object, std::memory_order_acq_rel);
    }

    // The owner's removal: when the object is still the installed one, `previous` (null: the
    // default) takes its place. False when another object was installed since.
    static bool Remove(Interface* object, Interface* previous = nullptr) noexcept
    {
        return s_current.compare_exchange_strong(object, previous, std::memory_order_acq_rel);
    }

    static void Finalize() noexcept { s_finalized.store(true, std::memory_order_release); }
    static bool IsFinalized() noexcept { return s_finalized.load(std::memory_order_acquire); }

private:
    static Default& DefaultObject() noexcept
        requires HasDefault
    {
        static Default* const object = new Default();
        return *object;
    }

    static inline std::atomic<Interface*> s_current{nullptr};
    static inline std::atomic<bool> s_finalized{false};
};

} // namespace Os
