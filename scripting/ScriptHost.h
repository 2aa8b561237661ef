#pragma once
// Everything a script reaches outside the script engine: the project's names and settings, the
// communications, the screens, the text tables, the special functions, recipes and users. The
// running program uses ScriptHostOfProject; tests hand in a recording host.

#include "platform/lq/DataList.h"
#include "project/UserCommandsAbs.h"
#include "utility/DateTime.h"

#include <cstdint>
#include <string>

class ConfigAbs;
class RecipeManagerAbs;
class TagValue;

namespace SF {
class Argument;
}

namespace KTN::Utility {
class ClockEventAbs;
}

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // --- project ---
    virtual std::string GetName(std::uint32_t textId) const = 0;
    virtual std::string GetProjectFilePath() const = 0;
    // Null when the project has no such system value.
    virtual TagValue* GetSystemValue(std::uint32_t id) const = 0;
    // Null without a configuration.
    virtual ConfigAbs* GetConfiguration() const = 0;
    virtual bool IsScreen(std::uint16_t screenId) const = 0;
    // Null without a recipe manager.
    virtual RecipeManagerAbs* GetRecipes() const = 0;
    virtual UserCommandsAbs& GetUsers() = 0;

    // --- communications ---
    virtual std::uint8_t GetCommunicationCount() const = 0;
    virtual bool PriorityReadSync(std::uint8_t index, const lq::Core::DataList& list) = 0;
    virtual bool ReadTagSync(TagValue& tag) = 0;
    virtual bool ExecuteForTag(TagValue& tag) = 0;
    virtual void ExecuteEnterOnAll() = 0;
    virtual void ExecuteLeaveOnAll() = 0;
    // Starts a read of every communication's read list without waiting.
    virtual void RefreshAll() = 0;
    virtual void AddUse(TagValue& tag) = 0;
    virtual void ReleaseUse(TagValue& tag) = 0;
    virtual void UpdateSubscriptions() = 0;

    // --- GUI (screen changes and pop-up closing take effect in the next frame step) ---
    virtual std::uint16_t GetCurrentScreenId() const = 0;
    virtual void ChangeScreen(std::uint16_t screenId, std::uint8_t flags) = 0;
    virtual void OpenPopupById(std::uint16_t screenId, std::uint8_t placement, bool optionA, bool optionB) = 0;
    // The pop-up's top left corner at pixel x, y; fixed: not draggable; replace: a pop-up of the
    // same screen on top is replaced; fourth: the request's last option flag.
    virtual void OpenPopupAt(std::uint16_t screenId, std::uint16_t x, std::uint16_t y, bool fixed, bool replace,
                             bool fourth) = 0;
    virtual void PostPopupCloseStep() = 0;
    virtual void PostClosePopups(bool all) = 0;
    // Text `id` of text table 1, 2 or 3 in the current language; empty when absent.
    virtual std::string GetText(int table, std::uint32_t id) const = 0;
    // Mode 2 (a script) with the parameter; refusals are reported by the registry.
    virtual void RunSpecialFunction(std::uint16_t id, const SF::Argument& first, const SF::Argument& second,
                                    std::uint8_t parameter) = 0;
    virtual void PostConversionChanged() = 0;

    // --- the clock and the event triggers ---
    // False while no GUI runner exists: triggers then run no actions.
    virtual bool HasRunner() const { return true; }
    // A copy of the runner's clock (local time of the device clock); false without runner.
    virtual bool GetClock(KTN::Utility::DateTime& clock) const
    {
        clock = KTN::Utility::DateTime();
        return true;
    }
    // Adds (insert) or removes a time trigger from the runner's clock, which polls it at every
    // update; false when there is no clock to register with.
    virtual bool RegisterClockEvent(KTN::Utility::ClockEventAbs& /*event*/, bool /*insert*/) { return false; }
    // The screen is the current or the help screen, or a stacked dialog or keyboard.
    virtual bool IsScreenShown(std::uint16_t screenId) const { return GetCurrentScreenId() == screenId; }
};

// A host with nothing behind it: no names, screens, communications or services, every write and
// read answered as done. Benchmarks and fuzzers start from it and answer what they need.
class ScriptHostNull : public ScriptHost {
public:
    std::string GetName(std::uint32_t) const override { return {}; }
    std::string GetProjectFilePath() const override { return {}; }
    TagValue* GetSystemValue(std::uint32_t) const override { return nullptr; }
    ConfigAbs* GetConfiguration() const override { return nullptr; }
    bool IsScreen(std::uint16_t) const override { return false; }
    RecipeManagerAbs* GetRecipes() const override { return nullptr; }
    UserCommandsAbs& GetUsers() override { return m_users; }
    std::uint8_t GetCommunicationCount() const override { return 0; }
    bool PriorityReadSync(std::uint8_t, const lq::Core::DataList&) override { return true; }
    bool ReadTagSync(TagValue&) override { return true; }
    bool ExecuteForTag(TagValue&) override { return true; }
    void ExecuteEnterOnAll() override {}
    void ExecuteLeaveOnAll() override {}
    void RefreshAll() override {}
    void AddUse(TagValue&) override {}
    void ReleaseUse(TagValue&) override {}
    void UpdateSubscriptions() override {}
    std::uint16_t GetCurrentScreenId() const override { return 0; }
    void ChangeScreen(std::uint16_t, std::uint8_t) override {}
    void OpenPopupById(std::uint16_t, std::uint8_t, bool, bool) override {}
    void OpenPopupAt(std::uint16_t, std::uint16_t, std::uint16_t, bool, bool, bool) override {}
    void PostPopupCloseStep() override {}
    void PostClosePopups(bool) override {}
    std::string GetText(int, std::uint32_t) const override { return {}; }
    void RunSpecialFunction(std::uint16_t, const SF::Argument&, const SF::Argument&, std::uint8_t) override {}
    void PostConversionChanged() override {}

private:
    UserCommandsNull m_users;
};
