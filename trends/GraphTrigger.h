#pragma once
// A start or stop trigger of a graph block: one tag's current value compared with a constant in
// the tag's own type. A trigger that exists holds its registrations: the block observes the
// tag's data object and the tag is counted in with the subscription manager; both are undone
// when the trigger goes. A record whose tag is missing, whose tag type has no comparison or
// whose mode is 5-7 makes no trigger and registers nothing.

#include "trends/GraphBlockRecord.h"

#include <functional>
#include <memory>

class TagValue;
class UpdateObserver;

class GraphTrigger {
public:
    using Test = std::function<bool(const TagValue&)>;

    // Null when the record makes no trigger.
    static std::unique_ptr<GraphTrigger> Create(const GraphTriggerRecord& record, UpdateObserver& observer);
    // The comparison of a record for a tag of the type code; empty when there is none.
    static Test MakeTest(int typeCode, const GraphTriggerRecord& record);

    GraphTrigger(TagValue& tag, Test test, UpdateObserver& observer);
    ~GraphTrigger();
    GraphTrigger(const GraphTrigger&) = delete;
    GraphTrigger& operator=(const GraphTrigger&) = delete;

    TagValue& GetTag() const { return m_tag; }
    // value OP constant, on the tag's current value.
    bool Holds() const { return m_test(m_tag); }

private:
    TagValue& m_tag;
    Test m_test;
    UpdateObserver& m_observer;
    bool m_counted = false;
};
