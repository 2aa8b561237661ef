#pragma once
// The loading animations shown over the screens, one object per kind with its use count: the
// first show of a kind makes its object, further shows count, the hide that brings the count back
// to 0 deletes it. The first show takes a focus guard (the screens' native windows go down); the
// first hide after it gives the guard back, whatever the counts are then. The kit objects are
// made and deleted on the GUI thread; the map and its counts are guarded by a lock, so that other
// threads may ask what is shown. GUI thread otherwise.

#include "objects/periphery/LoadingAnimationObject.h"
#include "screens/ModalFocusGuard.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class CGUICompositeObject;
class PictureImagesAbs;

class LoadingAnimations {
public:
    // What the focus guard looks at when it is taken.
    using SceneSource = std::function<FocusGuardScene()>;

    LoadingAnimations(CGUICompositeObject& parent, PictureImagesAbs& images, SceneSource scene);
    ~LoadingAnimations();
    LoadingAnimations(const LoadingAnimations&) = delete;
    LoadingAnimations& operator=(const LoadingAnimations&) = delete;

    void Show(uint16_t kind, const LoadingArea& area, bool modal);
    void Hide(uint16_t kind);
    // False when the kind is not shown.
    bool Move(uint16_t kind, int32_t x, int32_t y);
    // After every screen change: above the screens again.
    void RaiseAll();
    // Deletes every animation (before the parent deletes its other children) and gives the
    // guard back.
    void Clear();

    // Any thread.
    LoadingAnimationObject* Find(uint16_t kind) const;
    // 0 when the kind is not shown.
    int32_t UseCount(uint16_t kind) const;
    bool HoldsFocusGuard() const;

private:
    struct Shown {
        std::unique_ptr<LoadingAnimationObject> object;
        int32_t uses = 0;
    };

    void ReleaseGuard();

    CGUICompositeObject& m_parent;
    PictureImagesAbs& m_images;
    SceneSource m_scene;
    mutable std::mutex m_mutex;
    std::map<uint16_t, Shown> m_shown;
    std::unique_ptr<ModalFocusGuard> m_guard;
};
