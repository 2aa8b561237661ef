/*
 * Keeps the loading animations in a map from kind to object and use count, with one focus guard
 * for them all. Show takes the guard if none is held, then counts or makes the object; Hide and
 * Clear give the guard back first, then drop objects. The mutex is not recursive, so objects and
 * guards are made, restored and deleted outside it.
 */
#include "screens/LoadingAnimations.h"

#include <utility>

LoadingAnimations::LoadingAnimations(CGUICompositeObject& parent, PictureImagesAbs& images, SceneSource scene)
    : m_parent(parent), m_images(images), m_scene(std::move(scene))
{
}

LoadingAnimations::~LoadingAnimations()
{
    Clear();
}

void LoadingAnimations::Show(uint16_t kind, const LoadingArea& area, bool modal)
{
    // Only the GUI thread changes the map and the guard; the lock keeps other threads' questions
    // consistent. The guard and the kit object are made outside it, as they call out.
    if (!HoldsFocusGuard()) {
        // Taken whenever none is held, not just for a new kind: Show, Show, Hide, Show of one kind
        // takes a guard, gives it back at the Hide with one use left, and takes another.
        std::unique_ptr<ModalFocusGuard> guard = ModalFocusGuard::Capture(m_scene ? m_scene() : FocusGuardScene{});
        std::lock_guard<std::mutex> lock(m_mutex);
        m_guard = std::move(guard);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_shown.find(kind);
        if (found != m_shown.end()) {
            // A further show just counts: the object keeps its first area and modality and is not
            // raised.
            ++found->second.uses;
            return;
        }
    }
    auto object = std::make_unique<LoadingAnimationObject>(&m_parent, kind, area, modal, m_images);
    LoadingAnimationObject* shown = object.get();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown[kind] = Shown{std::move(object), 1};
    }
    shown->RaiseToTop();
}

void LoadingAnimations::Hide(uint16_t kind)
{
    ReleaseGuard();
    // Declared outside the locked block, so that the object is deleted after the lock is released.
    std::unique_ptr<LoadingAnimationObject> gone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_shown.find(kind);
        if (found == m_shown.end()) {
            return;
        }
        if (found->second.uses > 1) {
            --found->second.uses;
            return;
        }
        gone = std::move(found->second.object);
        m_shown.erase(found);
    }
}

bool LoadingAnimations::Move(uint16_t kind, int32_t x, int32_t y)
{
    // The pointer is used after Find has let go of the lock; it stays valid because objects are
    // deleted on the GUI thread, where this runs too.
    LoadingAnimationObject* object = Find(kind);
    if (object == nullptr) {
        return false;
    }
    object->MoveTo(x, y);
    return true;
}

void LoadingAnimations::RaiseAll()
{
    // Held across the calls, so RaiseToTop must not come back to a method here that locks.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& [kind, shown] : m_shown) {
        shown.object->RaiseToTop();
    }
}

void LoadingAnimations::Clear()
{
    ReleaseGuard();
    std::map<uint16_t, Shown> gone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        gone.swap(m_shown);
    }
}

void LoadingAnimations::ReleaseGuard()
{
    std::unique_ptr<ModalFocusGuard> guard;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Moved out before Restore, which therefore runs unlocked and sees HoldsFocusGuard answer
        // false; a second release finds nothing to do.
        guard = std::move(m_guard);
    }
    if (guard) {
        guard->Restore();
    }
}

LoadingAnimationObject* LoadingAnimations::Find(uint16_t kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_shown.find(kind);
    return found == m_shown.end() ? nullptr : found->second.object.get();
}

int32_t LoadingAnimations::UseCount(uint16_t kind) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_shown.find(kind);
    return found == m_shown.end() ? 0 : found->second.uses;
}

bool LoadingAnimations::HoldsFocusGuard() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_guard != nullptr;
}
