#pragma once
// The process-wide way to the communications by index: the read lists of bit and string tags,
// the eight gateway slave syncers, synchronous reads and writes of single tags or lists, the
// script bracket, the data synchronisation of all communications, and assign-and-write.
//
// Synchronous reads and writes answer what the communication answered. An asynchronous call
// that the communication refuses completes at once (its completion would never come).

#include "communication/StartupSync.h"
#include "platform/lq/CommunicationProxy.h"
#include "platform/lq/DataList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TagValue;
class DisplayableValue;

namespace Tag {

// Something that assigns new values to target tags (an operator entry, a recipe).
class AssignerAbs {
public:
    virtual ~AssignerAbs() = default;
    virtual bool Assign() = 0;
    virtual std::vector<TagValue*> Targets() = 0;
};

class AssignAndSyncWriteVRN {
public:
    virtual ~AssignAndSyncWriteVRN() = default;
    virtual bool AssignAndSyncWrite(DisplayableValue& value, const std::string& text);
    // Holds every target, assigns, writes the targets of each communication, releases the
    // holds; true when every write succeeded.
    virtual bool AssignAndSyncWrite(AssignerAbs& assigner);
    virtual bool AssignAndSyncWrite(TagValue& value, const std::string& text);
};

} // namespace Tag

class CommunicationDirectory {
public:
    static CommunicationDirectory& Instance();

    void SetCommunicationCount(std::uint32_t count);
    std::uint8_t GetCommunicationCount() const { return static_cast<std::uint8_t>(m_count); }
    StartupReadSlots& GetStartupReadSlots() { return m_slots; }

    // Type 1 (bit tags) to read list A, type 12 (strings) to read list B of the tag's communication.
    void AddReadListTag(std::uint8_t projectType, TagValue* tag);
    void AddReadListTagFirst(TagValue* tag, bool first);
    const lq::Core::DataList& GetReadListA(std::uint8_t index) const { return m_readListsA.at(index); }
    const lq::Core::DataList& GetReadListB(std::uint8_t index) const { return m_readListsB.at(index); }

    bool PriorityReadSync(std::uint8_t index, const lq::Core::DataList& list);
    bool PriorityWriteSync(std::uint8_t index, const lq::Core::DataList& list);
    bool ReadTagSync(TagValue* tag);
    bool WriteTagSync(TagValue* tag);
    bool WriteTagSyncAndNotify(TagValue* tag);
    // The tag's value written synchronously, then the follow-up command with the written data;
    // nothing for an internal tag. The scripts' explicit write of one tag.
    bool ExecuteForTag(TagValue* tag) { return WriteTagSyncAndNotify(tag); }
    void ExecuteEnterOnAll();
    void ExecuteLeaveOnAll();
    void HoldTag(TagValue* tag);
    void ReleaseTag(TagValue* tag);
    void PriorityReadAsyncA(const lq::CommunicationProxy& handle, std::function<void(bool)> completion);
    void PriorityReadAsyncB(const lq::CommunicationProxy& handle, std::function<void(bool)> completion);
    // The completion runs once, with true when every communication synchronised.
    void SyncAllCommunications(std::function<void(bool)> completion);

    void SetAssignAndSyncWriteHelper(std::shared_ptr<Tag::AssignAndSyncWriteVRN> helper);
    bool AssignAndSyncWrite(DisplayableValue& value, const std::string& text);
    bool AssignAndSyncWriteList(Tag::AssignerAbs& assigner);

    // Empties the lists and slots (the tag services' teardown and tests).
    void Reset();

private:
    CommunicationDirectory() = default;
    void ReadAsync(const lq::Core::DataList& list, const lq::CommunicationProxy& handle,
                   std::function<void(bool)> completion);

    std::uint32_t m_count = 0;
    std::vector<lq::Core::DataList> m_readListsA;
    std::vector<lq::Core::DataList> m_readListsB;
    StartupReadSlots m_slots;
    std::shared_ptr<Tag::AssignAndSyncWriteVRN> m_helper;
};
