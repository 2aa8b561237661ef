#pragma once
// The help screen of the screen manager: reads the help screen file for a help entry, a screen or
// an object, shows it modal above the screens and closes it again. At most one is shown; showing
// another closes the one shown first (its close script runs). While one is shown a focus guard
// keeps the screens' native windows down. A help screen file that cannot be opened or read is
// reported as not readable with its path and nothing is shown. GUI thread only.

#include "objects/reading/SerializedItem.h"
#include "screens/ModalFocusGuard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CGUICompositeObject;
class CGUIObject;
class ObjectReaderTable;
class ProjectStream;
class ScreenProjectAbs;
class SubscribedControl;
class VideoPlayerControl;

class HelpController {
public:
    static constexpr std::uint16_t kNone = 0xFFFF;
    // The special function that closes the help screen.
    static constexpr std::uint16_t kCloseHelpFunction = 0xFFFE;

    // Help screens become children of `parent`.
    HelpController(ScreenProjectAbs& project, const ObjectReaderTable& readers, CGUICompositeObject& parent);
    ~HelpController();
    HelpController(const HelpController&) = delete;
    HelpController& operator=(const HelpController&) = delete;

    // What the focus guard looks at (the help screen is filled in here).
    void SetSceneSource(std::function<FocusGuardScene()> scene) { m_scene = std::move(scene); }
    // Adds what the screen manager gives every screen's objects.
    void SetEnvironmentCompletion(std::function<void(ObjectReadEnvironment&)> complete)
    {
        m_completeEnvironment = std::move(complete);
    }

    // The help screen of entry n of the project's help table for the object; `asking` answers
    // for an entry without a screen of its own.
    void ShowForObject(std::uint16_t entry, const SubscribedControl* asking, CGUIObject* object);
    // The same with a target value that CloseForObject compares; the help screen is read without
    // an asking object.
    void ShowEntry(std::uint16_t entry, const SubscribedControl* asking, std::uintptr_t target);
    // Screen `screenId` as the object's help; nothing for kNone or without an object.
    void ShowScreen(std::uint16_t screenId, CGUIObject* object);
    // Reads and shows the help screen; false when there is none to show (reported).
    bool Show(std::uint16_t screenId, std::uint16_t entry, CGUIObject* object);
    void Close();
    // Closes through the closing special function when `object` is the help target.
    void CloseForObject(const CGUIObject* object);
    // Shows (not 0) or hides the native views of the help screen shown, its help video among them.
    void Update(std::int32_t value);
    // The video of the help screen shown when it is a video help; else null.
    VideoPlayerControl* GetVideo() const;

    bool IsActive() const { return m_screen != nullptr; }
    SubscribedControl* GetScreen() const { return m_screen; }
    // kNone when none is shown.
    std::uint16_t GetScreenId() const;
    // Empty when none is shown.
    std::string GetScreenName() const;
    bool HoldsFocusGuard() const { return m_guard != nullptr; }
    // The help screen of an entry: the table's screen, else the asking screen's help screen.
    std::uint16_t ScreenIdOfEntry(std::uint16_t entry, const SubscribedControl* asking) const;

private:
    std::unique_ptr<SubscribedControl> Read(ProjectStream& stream, std::uint16_t screenId, std::uint16_t entry,
                                            CGUIObject* object, const std::string& path);
    void ReleaseGuard();
    FocusGuardScene Scene() const;

    ScreenProjectAbs& m_project;
    const ObjectReaderTable& m_readers;
    CGUICompositeObject& m_parent;
    std::function<FocusGuardScene()> m_scene;
    std::function<void(ObjectReadEnvironment&)> m_completeEnvironment;
    // A kit child of the parent while shown; deleted by Close.
    SubscribedControl* m_screen = nullptr;
    std::optional<std::uintptr_t> m_target;
    std::unique_ptr<ModalFocusGuard> m_guard;
};
