#pragma once
// What start-up and shut-down need of the script and event-trigger service. The do-nothing
// variant has no scripts and no triggers.

class ProjectSectionHeader;
class ProjectStream;

class ScriptRuntimeAbs {
public:
    virtual ~ScriptRuntimeAbs() = default;
    // Option A is set around the start-up run of the items of kind 20.
    virtual void SetOptionA(bool on) = 0;
    // Option B: that run changed the screen.
    virtual bool GetOptionB() const = 0;
};

class EventManagerAbs {
public:
    static constexpr int kStartupItemKind = 20;

    virtual ~EventManagerAbs() = default;
    virtual bool Deserialize(ProjectStream& stream, const ProjectSectionHeader& header) = 0;
    virtual bool AnyItemTrue(int kind) = 0;
    virtual void UpdateItems(int flag, int kind, int index) = 0;
    // At the end of start-up and right after the GUI loop.
    virtual void NotifyItemsA() = 0;
    virtual void NotifyItemsB() = 0;
    virtual ScriptRuntimeAbs* GetScriptRuntime() = 0;
    // An event for the event triggers (the alarms raise 21, 22 and 23 when an error, warning or
    // message alarm comes): queued for them, or told to every trigger at once with deliverNow.
    virtual void RaiseEvent(bool /*deliverNow*/, int /*eventId*/, int /*value*/) {}
};

class EventManagerNull : public EventManagerAbs {
public:
    bool Deserialize(ProjectStream&, const ProjectSectionHeader&) override { return true; }
    bool AnyItemTrue(int) override { return false; }
    void UpdateItems(int, int, int) override {}
    void NotifyItemsA() override {}
    void NotifyItemsB() override {}
    ScriptRuntimeAbs* GetScriptRuntime() override { return nullptr; }
};
