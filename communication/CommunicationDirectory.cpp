/*
 * Routes reads, writes, holds and script notices for tags to the communication that each tag's
 * index names, with handles fetched from the manager on every call. Internal tags belong to no
 * communication, so the tag calls leave them out or report success without any transfer. The read
 * lists are sized by SetCommunicationCount, which has to come before tags are added to them.
 * Assigning with a synchronous write goes through a replaceable helper, whose implementation here
 * holds the tags, writes them per communication and puts back whatever was not taken.
 */
#include "communication/CommunicationDirectory.h"

#include "communication/Commands.h"
#include "platform/lq/Manager.h"
#include "tags/DisplayableValue.h"
#include "tags/SystemValueHelpers.h"
#include "tags/TagChangeLogDeferral.h"
#include "tags/TagValue.h"
#include "utility/Exceptions.h"

#include <atomic>

namespace {

lq::CommunicationProxy HandleOf(std::uint8_t index)
{
    return lq::Manager::Instance().GetCommunication(index);
}

// Counts the answers of the data synchronisation of all communications.
class CallbackCollector {
public:
    CallbackCollector(std::function<void(bool)> completion, std::uint32_t expected)
        : m_completion(std::move(completion)), m_expected(expected)
    {
    }
    // Answers may come from several threads, hence the atomics. With 3 expected and the answers
    // true, false, true, the third call finds 2 successes and completes with false.
    void operator()(bool ok)
    {
        if (ok) {
            ++m_succeeded;
        }
        // Successes are counted before this step, so the last answer sees all of them; only one
        // call can meet the expected number, so the completion runs once.
        if (++m_finished == m_expected) {
            if (!m_completion) {
                throw std::bad_function_call();
            }
            m_completion(m_succeeded.load() == m_expected);
        }
    }

private:
    std::function<void(bool)> m_completion;
    const std::uint32_t m_expected;
    std::atomic<std::uint32_t> m_succeeded{0};
    std::atomic<std::uint32_t> m_finished{0};
};

// Keeps a reference to the value, which must outlive the assigner; a value without a tag behind it
// yields no targets.
class TextAssigner final : public Tag::AssignerAbs {
public:
    TextAssigner(DisplayableValue& value, const std::string& text) : m_value(value), m_text(text) {}
    bool Assign() override { return m_value.SetFromText(m_text); }
    std::vector<TagValue*> Targets() override
    {
        return m_value.GetValue() ? std::vector<TagValue*>{m_value.GetValue()} : std::vector<TagValue*>{};
    }

private:
    DisplayableValue& m_value;
    std::string m_text;
};

class TagTextAssigner final : public Tag::AssignerAbs {
public:
    TagTextAssigner(TagValue& value, const std::string& text) : m_value(value), m_text(text) {}
    bool Assign() override
    {
        // String tags take the text as it is; other tags accept only a whole decimal number.
        if (m_value.IsString()) {
            return m_value.SetFromString(m_text);
        }
        try {
            std::size_t used = 0;
            const long long number = std::stoll(m_text, &used);
            // The whole text must be consumed: "12abc" stops after 2 of 5 characters and is
            // refused. An empty text or a number beyond 64 bits throws and ends in the handler
            // below.
            return used == m_text.size() && m_value.SetFromInt64(number);
        } catch (const std::exception&) {
            return false; // not a number: nothing is written
        }
    }
    std::vector<TagValue*> Targets() override { return {&m_value}; }

private:
    TagValue& m_value;
    std::string m_text;
};

// Holds a tag's data object against reads for as long as it lives.
class TagHold {
public:
    // The value must not be null, as its data is used at once. The flag is set before the
    // communication is told of the hold.
    explicit TagHold(TagValue* value) : m_value(value)
    {
        m_setFlag = value->GetData()->ExchangeFlag(true);
        CommunicationDirectory::Instance().HoldTag(value);
    }
    ~TagHold()
    {
        CommunicationDirectory::Instance().ReleaseTag(m_value);
        // The flag is cleared only if ExchangeFlag answered true when the hold began, and only
        // after the release has gone out.
        if (m_setFlag) {
            m_value->GetData()->ExchangeFlag(false);
        }
    }
    TagHold(const TagHold&) = delete;
    TagHold& operator=(const TagHold&) = delete;

private:
    TagValue* m_value;
    bool m_setFlag = false;
};

} // namespace

namespace Tag {

bool AssignAndSyncWriteVRN::AssignAndSyncWrite(DisplayableValue& value, const std::string& text)
{
    // The assigner can live on the stack because the call is synchronous and does not return
    // before the write is done.
    TextAssigner assigner(value, text);
    return AssignAndSyncWrite(assigner);
}

bool AssignAndSyncWriteVRN::AssignAndSyncWrite(TagValue& value, const std::string& text)
{
    TagTextAssigner assigner(value, text);
    return AssignAndSyncWrite(assigner);
}

// Writes the assigner's targets as one step. Every target is held and cloned before the
// assignment, then written communication by communication in ascending index until one refuses.
// Targets that were not taken get their old value back, the holds end, and the deferral learns
// which changes stand. The result is true only when no write was refused.
bool AssignAndSyncWriteVRN::AssignAndSyncWrite(AssignerAbs& assigner)
{
    auto& directory = CommunicationDirectory::Instance();
    const std::vector<TagValue*> targets = assigner.Targets();
    std::vector<std::unique_ptr<::TagHold>> holds;
    std::vector<std::unique_ptr<TagValue>> before;
    for (TagValue* target : targets) {
        // Holding before the assignment keeps a read from replacing the new value before it is
        // written; the clone is what a refused write falls back to.
        holds.push_back(std::make_unique<::TagHold>(target));
        before.push_back(target->Clone());
    }
    // A value becomes the tag's, and a change in the user action log, only once its PLC took it.
    TagChangeLogDeferral deferral(std::vector<const TagValue*>(targets.begin(), targets.end()));
    assigner.Assign();
    bool written = true;
    // Starting at the count means that with no refusal every communication lies below it. With 3
    // communications and a refusal at index 1, targets on 0 keep the new value, while those on 1
    // and 2 are put back, although 2 was never tried.
    std::uint32_t firstUnwritten = directory.GetCommunicationCount();
    for (std::uint32_t i = 0; i < directory.GetCommunicationCount() && written; ++i) {
        // A communication without targets is handed an empty list, and its answer counts like the
        // others.
        lq::Core::DataList list;
        for (TagValue* target : targets) {
            if (target->GetCommIndex() == i) {
                list.push_back(target->GetData());
            }
        }
        written = directory.PriorityWriteSync(static_cast<std::uint8_t>(i), list);
        if (!written) {
            firstUnwritten = i;
        }
    }
    // An internal tag has no PLC that could refuse it, so its new value always stands.
    const auto took = [&](const TagValue* target) {
        const std::uint8_t comm = target->GetCommIndex();
        return comm == TagValue::InternalCommIndex || comm < firstUnwritten;
    };
    // Put back while still held, so that the old value is not queued as a change of its own.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The tests run in this order on purpose: the old value is assigned only to a target that
        // was not taken and has a clone, and a refused assignment leads to the second attempt.
        if (!took(targets[i]) && before[i] != nullptr && !before[i]->AssignTo(*targets[i])) {
            // Limits that changed meanwhile do not keep the old value out.
            const bool check = targets[i]->SetLimitCheck(false);
            before[i]->AssignTo(*targets[i]);
            targets[i]->SetLimitCheck(check);
        }
    }
    // The holds end only after the old values are back, and before the deferred changes are
    // settled by the same test that chose what to restore.
    holds.clear();
    deferral.Commit(took);
    return written;
}

} // namespace Tag

CommunicationDirectory& CommunicationDirectory::Instance()
{
    // The local static is built on first use, once even when several threads arrive together.
    static CommunicationDirectory directory;
    return directory;
}

void CommunicationDirectory::SetCommunicationCount(std::uint32_t count)
{
    m_count = count;
    // Lists already filled survive a larger count; a smaller one drops those past the end.
    m_readListsA.resize(count);
    m_readListsB.resize(count);
}

void CommunicationDirectory::AddReadListTag(std::uint8_t projectType, TagValue* tag)
{
    if (!tag || tag->GetCommIndex() == TagValue::InternalCommIndex) {
        return;
    }
    // Project type 1 fills the A lists and 12 the B lists; a tag of another type is ignored. An
    // index beyond the set count throws std::out_of_range, and a tag added twice is listed twice.
    if (projectType == 1) {
        m_readListsA.at(tag->GetCommIndex()).push_back(tag->GetData());
    } else if (projectType == 12) {
        m_readListsB.at(tag->GetCommIndex()).push_back(tag->GetData());
    }
}

void CommunicationDirectory::AddReadListTagFirst(TagValue* tag, bool first)
{
    if (!tag || tag->GetCommIndex() == TagValue::InternalCommIndex) {
        return;
    }
    auto& list = m_readListsA.at(tag->GetCommIndex());
    // Each front insertion goes before the earlier ones: adding X and then Y as first gives Y, X.
    list.insert(first ? list.begin() : list.end(), tag->GetData());
}

bool CommunicationDirectory::PriorityReadSync(std::uint8_t index, const lq::Core::DataList& list)
{
    // With 4 communications the indexes 0 to 3 pass, and 4 is refused before a handle is fetched.
    if (index >= GetCommunicationCount()) {
        return false;
    }
    return HandleOf(index).PriorityReadSync(list);
}

bool CommunicationDirectory::PriorityWriteSync(std::uint8_t index, const lq::Core::DataList& list)
{
    if (index >= GetCommunicationCount()) {
        return false;
    }
    return HandleOf(index).PriorityWriteSync(list);
}

bool CommunicationDirectory::ReadTagSync(TagValue* tag)
{
    if (!tag) {
        return false;
    }
    if (tag->GetCommIndex() == TagValue::InternalCommIndex) {
        // An internal tag has nothing to fetch, so its value counts as read.
        return true;
    }
    return HandleOf(tag->GetCommIndex()).PriorityReadSync({tag->GetData()});
}

bool CommunicationDirectory::WriteTagSync(TagValue* tag)
{
    if (!tag) {
        return false;
    }
    if (tag->GetCommIndex() == TagValue::InternalCommIndex) {
        return true;
    }
    return HandleOf(tag->GetCommIndex()).PriorityWriteSync({tag->GetData()});
}

// Tells the communication about the written data only after the write succeeded. The answer to
// that notice is not used, so the result speaks for the write alone.
bool CommunicationDirectory::WriteTagSyncAndNotify(TagValue* tag)
{
    if (!tag) {
        return false;
    }
    if (tag->GetCommIndex() == TagValue::InternalCommIndex) {
        return true;
    }
    auto handle = HandleOf(tag->GetCommIndex());
    if (!handle.PriorityWriteSync({tag->GetData()})) {
        return false;
    }
    WrittenDataCommand written({tag->GetData()});
    handle.Execute(written);
    return true;
}

void CommunicationDirectory::ExecuteEnterOnAll()
{
    for (std::uint32_t i = 0; i < GetCommunicationCount(); ++i) {
        // Each communication gets a command object of its own; a refusal does not stop the round.
        ScriptEnterCommand enter;
        HandleOf(static_cast<std::uint8_t>(i)).Execute(enter);
    }
}

void CommunicationDirectory::ExecuteLeaveOnAll()
{
    for (std::uint32_t i = 0; i < GetCommunicationCount(); ++i) {
        ScriptLeaveCommand leave;
        HandleOf(static_cast<std::uint8_t>(i)).Execute(leave);
    }
}

// Begins a hold with the value 1, which ReleaseTag ends with 0; null and internal tags are passed
// over in both. TagHold pairs the two calls.
void CommunicationDirectory::HoldTag(TagValue* tag)
{
    if (tag && tag->GetCommIndex() != TagValue::InternalCommIndex) {
        TagHoldCommand hold(tag->GetData(), 1);
        HandleOf(tag->GetCommIndex()).Execute(hold);
    }
}

void CommunicationDirectory::ReleaseTag(TagValue* tag)
{
    if (tag && tag->GetCommIndex() != TagValue::InternalCommIndex) {
        TagHoldCommand release(tag->GetData(), 0);
        HandleOf(tag->GetCommIndex()).Execute(release);
    }
}

void CommunicationDirectory::ReadAsync(const lq::Core::DataList& list, const lq::CommunicationProxy& handle,
                                       std::function<void(bool)> completion)
{
    lq::CommunicationProxy copy = handle;
    // Both the callback and the refusal branch need the completion, so they share it; moving it
    // into the callback alone would leave the branch nothing to call. An empty completion is
    // allowed.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(completion));
    if (!copy.PriorityReadAsync(list, [shared](bool ok) {
            if (*shared) {
                (*shared)(ok);
            }
        })) {
        if (*shared) {
            (*shared)(false);
        }
    }
}

void CommunicationDirectory::PriorityReadAsyncA(const lq::CommunicationProxy& handle,
                                                std::function<void(bool)> completion)
{
    const std::uint8_t index = Tag::SystemValue::CommunicationIndexFinder(handle);
    // The index is derived from the handle, so it is checked against the lists before one is
    // picked; a handle without a list throws.
    if (index >= m_readListsA.size()) {
        throw TableIndexOutOfRange();
    }
    ReadAsync(m_readListsA[index], handle, std::move(completion));
}

void CommunicationDirectory::PriorityReadAsyncB(const lq::CommunicationProxy& handle,
                                                std::function<void(bool)> completion)
{
    const std::uint8_t index = Tag::SystemValue::CommunicationIndexFinder(handle);
    if (index >= m_readListsB.size()) {
        throw TableIndexOutOfRange();
    }
    ReadAsync(m_readListsB[index], handle, std::move(completion));
}

void CommunicationDirectory::SyncAllCommunications(std::function<void(bool)> completion)
{
    const std::uint32_t count = GetCommunicationCount();
    if (count == 0) {
        return;
    }
    // The collector knows the full number before the first command goes out, so an early answer
    // cannot complete the round too soon. The callbacks share it, which keeps it alive until the
    // last has gone.
    auto collector = std::make_shared<CallbackCollector>(std::move(completion), count);
    for (std::uint32_t i = 0; i < count; ++i) {
        DataSyncCommand sync([collector](bool ok) { (*collector)(ok); });
        if (!HandleOf(static_cast<std::uint8_t>(i)).Execute(sync)) {
            (*collector)(false); // refused: it will never answer
        }
    }
}

void CommunicationDirectory::SetAssignAndSyncWriteHelper(std::shared_ptr<Tag::AssignAndSyncWriteVRN> helper)
{
    m_helper = std::move(helper);
}

bool CommunicationDirectory::AssignAndSyncWrite(DisplayableValue& value, const std::string& text)
{
    // Without a helper the result is false and the value stays untouched.
    return m_helper && m_helper->AssignAndSyncWrite(value, text);
}

bool CommunicationDirectory::AssignAndSyncWriteList(Tag::AssignerAbs& assigner)
{
    return m_helper && m_helper->AssignAndSyncWrite(assigner);
}

// Clears and joins the slots before the lists go. Afterwards SetCommunicationCount has to run
// again before a tag can be added; the assignment helper stays set.
void CommunicationDirectory::Reset()
{
    m_slots.ClearAll();
    m_slots.JoinAll();
    m_readListsA.clear();
    m_readListsB.clear();
    m_count = 0;
}
