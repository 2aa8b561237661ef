#pragma once
// What the screen manager asks of the running project and the GUI runtime: where screen files
// lie, how screens are read (texts, formats, companion file, object environment), the change
// settings, the scripts, the system values and the status word it writes, the tag subscriptions,
// the input suspension and the idle timers. ScreenProjectFromRoot answers from the project root
// and the GUI runner; the suites answer from a small project folder of their own.

#include "objects/actions/ActionScreens.h"
#include "objects/reading/SerializedItem.h"
#include "project/ScreenReadContext.h"
#include "screens/ImageCacheSetup.h"
#include "utility/MemoryProvider.h"

#include <cstdint>
#include <memory>
#include <functional>
#include <memory>
#include <string>

class GuiRequestQueue;
class ImageResourcesAbs;
class HelpEntryTable;
class ScreenControlFactoryAbs;
class ConfigAbs;
class ProjectRoot;
namespace JX {
class InputSuspension;
}
namespace KTN::Touch {
class Backlight;
}
namespace SF {
class SpecialFunctionsAbs;
}

// A keyboard of the project's keyboard table: its screen and how it opens.
struct KeyboardChoice {
    std::uint16_t screenId = 0xFFFF;
    KeyboardOptions options;
};

namespace Deserialization {
class ControlFactoryAbs;
}

class ScreenProjectAbs {
public:
    virtual ~ScreenProjectAbs() = default;

    // --- reading screens ---
    virtual std::string GetScreenFilePath(std::uint16_t screenId) const = 0;
    virtual ScreenReadContext MakeReadContext() const = 0;
    // Without the texts pointer and the screen id, which the loader fills per screen.
    virtual ObjectReadEnvironment MakeReadEnvironment() const = 0;
    // What makes the webcam and video controls of the screens; null: the inert stand-ins.
    virtual std::shared_ptr<Deserialization::ControlFactoryAbs> GetMediaControls() const { return nullptr; }
    // The most main screens kept loaded; negative: no limit.
    virtual int GetScreenCacheMaxCount() const = 0;
    // The overlap check setting of the configuration.
    virtual int GetOverlapCheck() const = 0;

    // --- caches ---
    // Where the caches learn the free memory.
    virtual const KTN::Utility::MemoryProviderAbs& GetMemoryProvider() const { return KTN::Utility::SystemMemory(); }
    // Bytes kept free ("Performance.MinimumFreeMemory").
    virtual std::uint64_t GetMinimumFreeMemory() const { return 0x300000; }
    // The project's pictures for the image cache's prefetch; its free memory and how pictures are
    // requested and freed are set by the caller.
    virtual ImageCacheProject MakeImageCacheProject() const { return {}; }
    // The screen loading's image resources for the GUI runtime's pictures (null: no longer).
    virtual void OfferImageResources(ImageResourcesAbs*) {}

    // --- pop-ups, keyboards and message screens ---
    // Pop-ups and keyboards: system screens (ids above 65000) lie in the system screen folder.
    virtual std::string GetSystemScreenFilePath(std::uint16_t screenId) const { return GetScreenFilePath(screenId); }
    // Entry n of the keyboard table (screen id 0xFFFF: none).
    virtual KeyboardChoice GetKeyboardFromTable(std::uint32_t) const { return {}; }
    // How a keyboard given by its screen id opens (option bits 4 and 5 are never set).
    virtual KeyboardOptions GetKeyboardDefaults() const { return {}; }
    // Pop-ups come and go with animations.
    virtual bool GetPopupAnimationFlag() const { return false; }
    // Null without a project root or configuration (tests).
    virtual ProjectRoot* GetProjectRoot() const { return nullptr; }
    virtual ConfigAbs* GetConfiguration() const { return nullptr; }

    // --- the change ---
    virtual std::int32_t GetDisplayWidth() const = 0;
    virtual std::int32_t GetDisplayHeight() const = 0;
    virtual bool AreTransitionsEnabled() const = 0;
    virtual std::uint32_t GetTransitionTimeMs() const = 0;
    virtual bool IsOpenScriptDeferred() const = 0;
    virtual bool IsValidScript(std::uint16_t index) const = 0;
    virtual void RunScript(std::uint16_t index) = 0;

    // --- what a change tells the others ---
    virtual void SetSystemText(std::uint32_t id, const std::string& text) = 0;
    virtual void SetSystemNumber(std::uint32_t id, std::int64_t value) = 0;
    // Status word 1 of every communication: the screen shown.
    virtual void WriteScreenToPlc(std::uint16_t screenId) = 0;
    virtual void UpdateSubscriptions() = 0;
    // Null when no input model exists.
    virtual JX::InputSuspension* GetInputSuspension() = 0;
    virtual void RestartIdleTimers() = 0;
    // The screen changes the PLC's control words ask for go to `change` (empty: no longer); it
    // learns on the GUI thread whether each was made.
    using PlcScreenChange = std::function<void(std::uint16_t screenId, std::function<void(bool)> done)>;
    virtual void OfferPlcScreenChanges(PlcScreenChange) {}

    // --- help screens, the focus guard and the screen saver (null: the project has none) ---
    virtual const HelpEntryTable* GetHelpEntries() const { return nullptr; }
    // The maker of trend graphs and legends; null: they stay inert.
    virtual std::shared_ptr<ScreenControlFactoryAbs> GetScreenControls() const { return nullptr; }
    // Forgets the trend graphs and the graph-time buttons waiting for them (every screen change).
    virtual void ForgetTrendButtons() {}
    virtual SF::SpecialFunctionsAbs* GetSpecialFunctions() { return nullptr; }
    // Where the focus guard asks for the native windows' return.
    virtual GuiRequestQueue* GetGuiRequests() { return nullptr; }
    // Before a help screen closes its messages go with it.
    virtual void ClearSystemMessages() {}
    virtual KTN::Touch::Backlight* GetBacklight() { return nullptr; }
    // Whether the screen saver also dims the backlight.
    virtual bool ScreenSaverDims() const { return true; }
    // Arms the screen saver's idle timer; 0 switches it off.
    virtual void ArmScreenSaver(std::uint32_t /*timeoutMs*/) {}
    // Idle timer 2 with the shown screen's touch-lock time (0: off).
    virtual void ArmTouchLock(std::uint32_t /*timeoutMs*/) {}
    // After every screen change: the system message shown comes to the front again, and a
    // locked or disabled touchscreen shows its state over the new screen.
    virtual void OpenSystemMessagePopup() {}
    virtual void RefreshLockedTouchView() {}
    // What runs before the runtime's texts change language (empty: nothing).
    virtual void SetBeforeLanguageSwitch(std::function<void()> /*hook*/) {}
};
