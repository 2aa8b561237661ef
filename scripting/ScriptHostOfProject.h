/*
 * Connects running scripts to the rest of the program: tag communication, screens and popups,
 * texts, recipes, users and the clock. ScriptRuntime reads tags and sends the enter and leave
 * commands through it, and the interpreter changes screens through the same object. It holds
 * nothing but the project root and the shared user commands.
 */
#pragma once
// The script host of the running program: the project root's tables and services, the
// communication directory, the subscription manager and the GUI runner (looked up per call:
// the runner is made after the event manager and goes before it).

#include "scripting/ScriptHost.h"

#include <memory>

class ProjectRoot;

class ScriptHostOfProject final : public ScriptHost {
public:
    // The root is kept by reference and has to outlive the host; users must not be null, because
    // GetUsers dereferences it.
    ScriptHostOfProject(ProjectRoot& root, std::shared_ptr<UserCommandsAbs> users);

    std::string GetName(std::uint32_t textId) const override;
    std::string GetProjectFilePath() const override;
    TagValue* GetSystemValue(std::uint32_t id) const override;
    // Null is an accepted answer: the interpreter then runs without deferring the state saving.
    ConfigAbs* GetConfiguration() const override;
    bool IsScreen(std::uint16_t screenId) const override;
    RecipeManagerAbs* GetRecipes() const override;
    UserCommandsAbs& GetUsers() override { return *m_users; }

    std::uint8_t GetCommunicationCount() const override;
    bool PriorityReadSync(std::uint8_t index, const lq::Core::DataList& list) override;
    bool ReadTagSync(TagValue& tag) override;
    bool ExecuteForTag(TagValue& tag) override;
    void ExecuteEnterOnAll() override;
    void ExecuteLeaveOnAll() override;
    void RefreshAll() override;
    // Arming calls this once per list entry, so a tag read by a script and by one it calls is
    // added twice; disarming makes as many ReleaseUse calls.
    void AddUse(TagValue& tag) override;
    void ReleaseUse(TagValue& tag) override;
    void UpdateSubscriptions() override;

    std::uint16_t GetCurrentScreenId() const override;
    void ChangeScreen(std::uint16_t screenId, std::uint8_t flags) override;
    void OpenPopupById(std::uint16_t screenId, std::uint8_t placement, bool optionA, bool optionB) override;
    void OpenPopupAt(std::uint16_t screenId, std::uint16_t x, std::uint16_t y, bool fixed, bool replace,
                     bool fourth) override;
    void PostPopupCloseStep() override;
    void PostClosePopups(bool all) override;
    std::string GetText(int table, std::uint32_t id) const override;
    void RunSpecialFunction(std::uint16_t id, const SF::Argument& first, const SF::Argument& second,
                            std::uint8_t parameter) override;
    void PostConversionChanged() override;

    bool HasRunner() const override;
    bool GetClock(KTN::Utility::DateTime& clock) const override;
    bool RegisterClockEvent(KTN::Utility::ClockEventAbs& event, bool insert) override;
    bool IsScreenShown(std::uint16_t screenId) const override;

private:
    ProjectRoot& m_root;
    std::shared_ptr<UserCommandsAbs> m_users;
};
