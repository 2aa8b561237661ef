#pragma once
// The common base of the project's event triggers: one record of the trigger table gives the
// flags, the period (seconds or minutes, constant or from a tag) and the actions; each kind adds
// its condition. The event manager polls every trigger each cycle and delivers events; watched
// tags deliver their changes through the UpdateObserver part; the runner's clock polls the time
// kinds once a second. All on the GUI thread.

#include "scripting/EventManager.h"
#include "utility/UpdateObserver.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ScriptHost;
class TagValue;
class TriggerAction;

// The 8-byte head of a trigger record.
struct TriggerRecordHead {
    static constexpr std::uint8_t kRepeat = 0x01;
    static constexpr std::uint8_t kWaitForGate = 0x02;
    static constexpr std::uint8_t kPeriodIsTag = 0x04;
    static constexpr std::uint8_t kPeriodInMinutes = 0x08;
    static constexpr std::uint8_t kDelayFirst = 0x10;

    std::uint8_t flags = 0;
    std::uint16_t actionCount = 0;
    std::uint32_t period = 0;
};

// What every trigger is built from.
struct TriggerSetup {
    EventManager& manager;
    std::uint16_t keepLoadedLimit = 0; // seconds
    std::uint16_t keepSeconds = 0;
    const std::vector<TriggerActionDefinition>& definitions;
    const std::vector<std::uint32_t>& actionReferences;
    TriggerRecordHead head;
};

class EventTrigger : public EventTriggerAbs, public UpdateObserver {
public:
    static constexpr std::uint8_t kNoKind = 24;
    static constexpr std::uint32_t kNoEventValue = 0xFFFFFFFF;
    static constexpr std::uint32_t kGateValue = 112;

    explicit EventTrigger(const TriggerSetup& setup);
    ~EventTrigger() override;

    // --- the trigger interface ---
    virtual bool Evaluate() { return false; }
    void Poll(int start) override;
    void OnEvent(std::uint8_t kind, std::uint32_t value) override;
    virtual bool IsOwnData(const DataModel::DataAbs* data);
    std::uint8_t GetKind() const override { return m_kind; }
    virtual void Fire();
    virtual bool AwaitsEvent() = 0;
    void Activate() override;
    void Deactivate() override;
    virtual std::uint32_t GetEventValue() const { return kNoEventValue; }

    std::uint32_t GetPeriodSeconds() const;
    void ObserveTag(TagValue* value);
    void UnobserveTag(TagValue* value);

    // --- what the actions read ---
    EventManager& Owner() const { return m_owner; }
    ScriptHost& Host() const;
    bool IsRepeating() const { return m_repeat; }
    std::uint32_t GetLastChangeTick() const { return m_lastChange; }
    std::uint32_t GetLastExecutionTick() const { return m_lastExecution; }
    std::uint16_t GetKeepLoadedLimit() const { return m_keepLoadedLimit; }
    std::size_t ActionCount() const { return m_actions.size(); }
    TriggerAction& Action(std::size_t n) const { return *m_actions[n]; }

protected:
    void OnUpdate(DataModel::DataAbs* data) override;
    void SetKind(std::uint8_t kind) { m_kind = kind; }
    void SetEvaluateOnPoll() { m_evaluateOnPoll = true; }
    void SetPendingFirstEvaluation() { m_pendingFirst = true; }
    // A comparison tag changed: the next poll counts from now.
    void MarkChanged();
    void UpdateActions();

private:
    EventManager& m_owner;
    std::vector<std::unique_ptr<TriggerAction>> m_actions;
    TagValue* m_periodTag = nullptr;
    std::uint32_t m_period = 0;
    std::uint32_t m_lastExecution = 0;
    std::uint32_t m_lastChange = 0;
    std::uint16_t m_keepLoadedLimit = 0;
    std::uint8_t m_kind = kNoKind;
    bool m_evaluateOnPoll = false;
    bool m_pendingFirst = false;
    bool m_repeat = false;
    bool m_waitForGate = false;
    bool m_delayFirst = false;
    bool m_gateSeen = false;
    bool m_periodIsTag = false;
    bool m_periodInMinutes = false;
    bool m_lastCondition = false;
    std::vector<TagValue*> m_observed;
};

// One action of a trigger: run a script or change the screen.
class TriggerAction {
public:
    virtual ~TriggerAction() = default;
    virtual void Execute() = 0;
    virtual void UpdateState() = 0;
    virtual void Deactivate() {}
    virtual void UpdateStateIfMarked() = 0;
};
