#pragma once
// The screen manager's view of the running project: the project root's settings, paths, tables
// and services, and the GUI runner's texts, input model and idle timers. Open and close scripts
// run through the project's script runtime.

#include "screens/ScreenProjectAbs.h"

#include <memory>

class ProjectRoot;
class RunnerGUIImpl;
class GraphBlocksOfManager;
class UserListsAbs;

class ScreenProjectFromRoot final : public ScreenProjectAbs {
public:
    // `runner` may be null (no texts, no input model, no idle timers).
    ScreenProjectFromRoot(ProjectRoot& root, RunnerGUIImpl* runner);
    ~ScreenProjectFromRoot() override;

    std::string GetScreenFilePath(std::uint16_t screenId) const override;
    ScreenReadContext MakeReadContext() const override;
    ObjectReadEnvironment MakeReadEnvironment() const override;
    std::shared_ptr<Deserialization::ControlFactoryAbs> GetMediaControls() const override { return m_mediaControls; }
    void SetMediaControls(std::shared_ptr<Deserialization::ControlFactoryAbs> controls)
    {
        m_mediaControls = std::move(controls);
    }
    // The user-management pop-ups' buttons reach user management through it; it outlives the screens.
    void SetUserLists(UserListsAbs* lists) { m_userLists = lists; }
    int GetScreenCacheMaxCount() const override;
    int GetOverlapCheck() const override;
    std::uint64_t GetMinimumFreeMemory() const override;
    ImageCacheProject MakeImageCacheProject() const override;
    // The GUI runner registers and requests its pictures through them.
    void OfferImageResources(ImageResourcesAbs* resources) override;
    std::string GetSystemScreenFilePath(std::uint16_t screenId) const override;
    KeyboardChoice GetKeyboardFromTable(std::uint32_t n) const override;
    KeyboardOptions GetKeyboardDefaults() const override;
    ProjectRoot* GetProjectRoot() const override { return &m_root; }
    ConfigAbs* GetConfiguration() const override;
    std::int32_t GetDisplayWidth() const override;
    std::int32_t GetDisplayHeight() const override;
    bool AreTransitionsEnabled() const override;
    bool GetPopupAnimationFlag() const override;
    std::uint32_t GetTransitionTimeMs() const override;
    bool IsOpenScriptDeferred() const override;
    bool IsValidScript(std::uint16_t index) const override;
    void RunScript(std::uint16_t index) override;
    void SetSystemText(std::uint32_t id, const std::string& text) override;
    void SetSystemNumber(std::uint32_t id, std::int64_t value) override;
    void WriteScreenToPlc(std::uint16_t screenId) override;
    void UpdateSubscriptions() override;
    JX::InputSuspension* GetInputSuspension() override;
    void RestartIdleTimers() override;
    void OfferPlcScreenChanges(PlcScreenChange change) override;
    const HelpEntryTable* GetHelpEntries() const override;
    std::shared_ptr<ScreenControlFactoryAbs> GetScreenControls() const override;
    void ForgetTrendButtons() override;
    SF::SpecialFunctionsAbs* GetSpecialFunctions() override;
    GuiRequestQueue* GetGuiRequests() override;
    void ClearSystemMessages() override;
    KTN::Touch::Backlight* GetBacklight() override;
    bool ScreenSaverDims() const override;
    void ArmScreenSaver(std::uint32_t timeoutMs) override;
    void ArmTouchLock(std::uint32_t timeoutMs) override;
    void OpenSystemMessagePopup() override;
    void RefreshLockedTouchView() override;
    void SetBeforeLanguageSwitch(std::function<void()> hook) override;

private:
    ProjectRoot& m_root;
    RunnerGUIImpl* m_runner;
    std::unique_ptr<GraphBlocksOfManager> m_graphBlocks;
    std::shared_ptr<Deserialization::ControlFactoryAbs> m_mediaControls;
    UserListsAbs* m_userLists = nullptr;
    mutable std::shared_ptr<PrefetchFile> m_prefetch;
};
