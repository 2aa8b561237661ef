/*
 * Loads scripts from the project file and runs them, with two paths to the interpreter.
 * RunEventScript opens the file, reads the script's tags synchronously and builds a context for
 * one run; the cached calls use a context kept by LoadScript and rely on ArmScriptTags and
 * ArmCallTags having put the tags in use beforehand. A trigger therefore loads and arms before its
 * first cached run. Local guard objects hold the depth counts, the data flags and the enter and
 * leave commands, so these are undone in reverse order on return or throw.
 */
#include "scripting/ScriptRuntime.h"

#include "scripting/ScriptError.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptInterpreter.h"
#include "scripting/ScriptScratchValue.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "shell/ProjectHeaderLayout.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/Logging.h"
#include "utility/StringUtilities.h"
#include "utility/SystemMessagePosters.h"
#include "utility/UpdateObserver.h"

#include <string>
#include <utility>

namespace {

// Indexes m_scratch, whose eight entries the constructor has to fill. The A and B sets are
// separate so that the second operand's constant does not overwrite the first's.
enum ScratchSlot : std::size_t { UnsignedA, SignedA, DoubleA, UnsignedB, SignedB, DoubleB, TextA, TextB };

// Arming and disarming take this key as success without work, so a trigger that has no call needs
// no check of its own.
constexpr std::uint16_t kNoCall = 0xFFFF;
constexpr const char* kProbeChannel = "Scripts";

// The timing probe of a run, at level Test; the name is looked up only when the line is written.
class RunProbe {
public:
    RunProbe(const ScriptRuntime& runtime, std::uint16_t index) : m_runtime(runtime), m_index(index)
    {
        Write("[MTSTART]: ");
    }
    ~RunProbe() { Write("[MTSTOP]: "); }
    RunProbe(const RunProbe&) = delete;
    RunProbe& operator=(const RunProbe&) = delete;

private:
    void Write(const char* probe) const
    {
        // Checked first because GetScriptName opens the project file, too costly for a line that
        // is not written.
        if (IsLogLineEnabled(lq::Logger::Log::Test, kProbeChannel)) {
            LogLine(lq::Logger::Log::Test, kProbeChannel)
                << probe << "Script_RunEventScript_" << m_runtime.GetScriptName(m_index) << "\n";
        }
    }

    const ScriptRuntime& m_runtime;
    std::uint16_t m_index;
};

void SetFlags(const std::vector<DataModel::DataAbs*>& data, bool on)
{
    for (DataModel::DataAbs* item : data) {
        item->ExchangeFlag(on);
    }
}

// The tags must not be null; the armed lists hold only tags the registry has found.
std::vector<DataModel::DataAbs*> DataOf(const std::vector<TagValue*>& tags)
{
    std::vector<DataModel::DataAbs*> data;
    data.reserve(tags.size());
    for (TagValue* tag : tags) {
        data.push_back(tag->GetData());
    }
    return data;
}

// The enter command before a run and the leave command after it, also when the run throws.
class EnterLeave {
public:
    explicit EnterLeave(ScriptHost& host) : m_host(host) { m_host.ExecuteEnterOnAll(); }
    ~EnterLeave() { m_host.ExecuteLeaveOnAll(); }
    EnterLeave(const EnterLeave&) = delete;
    EnterLeave& operator=(const EnterLeave&) = delete;

private:
    ScriptHost& m_host;
};

// The marks of a run's data objects, cleared also when the run throws.
class Marks {
public:
    explicit Marks(std::vector<DataModel::DataAbs*> data) : m_data(std::move(data)) { SetFlags(m_data, true); }
    ~Marks() { SetFlags(m_data, false); }
    Marks(const Marks&) = delete;
    Marks& operator=(const Marks&) = delete;

private:
    // The object's own copy, so the destructor clears exactly the flags the constructor set,
    // whatever happens to the frame's lists during the run.
    std::vector<DataModel::DataAbs*> m_data;
};

} // namespace

// One level of RunEventScript: its run frame, left again on every way out.
class ScriptRuntime::NestingLevel {
public:
    explicit NestingLevel(ScriptRuntime& runtime) : m_runtime(runtime), m_level(runtime.m_depth++)
    {
        // Doubling needs a start above zero, which the constructor's 4 gives: level 4 grows the
        // frames from 4 to 8. Growing a deque at its end leaves references to existing frames
        // valid, so an outer level's frame stays usable.
        while (m_runtime.m_frames.size() <= m_level) {
            m_runtime.m_frames.resize(m_runtime.m_frames.size() * 2);
        }
        m_runtime.m_currentFrame = m_level;
    }
    ~NestingLevel()
    {
        --m_runtime.m_depth;
        // Back to the caller's frame. After the outermost level the index stays 0, where
        // RunScriptWithParam collects the arguments before the next run.
        m_runtime.m_currentFrame = m_level == 0 ? 0 : m_level - 1;
    }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

private:
    ScriptRuntime& m_runtime;
    std::uint32_t m_level;
};

// Counts a run of any kind for the nesting bound.
class ScriptRuntime::RunGuard {
public:
    // Has to exist before ScriptInterpreter::Run is called, since the interpreter takes a depth of
    // 1 as the outermost run and starts the step budget there.
    explicit RunGuard(ScriptRuntime& runtime) : m_runtime(runtime) { ++m_runtime.m_runDepth; }
    ~RunGuard() { --m_runtime.m_runDepth; }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    ScriptRuntime& m_runtime;
};

// Both references are only borrowed, so the host and the time mark list have to outlive the
// runtime.
ScriptRuntime::ScriptRuntime(ScriptHost& host, std::vector<std::uint32_t>& timeMarks)
    : m_host(host), m_timeMarks(timeMarks), m_frames(4)
{
    m_scratch[UnsignedA] = std::make_unique<ScriptScratchValue<std::uint64_t>>();
    m_scratch[SignedA] = std::make_unique<ScriptScratchValue<std::int64_t>>();
    m_scratch[DoubleA] = std::make_unique<ScriptScratchValue<double>>();
    m_scratch[UnsignedB] = std::make_unique<ScriptScratchValue<std::uint64_t>>();
    m_scratch[SignedB] = std::make_unique<ScriptScratchValue<std::int64_t>>();
    m_scratch[DoubleB] = std::make_unique<ScriptScratchValue<double>>();
    m_scratch[TextA] = CreateLocalStringValue(255, DataModel::StrEncoding::Utf8);
    m_scratch[TextB] = CreateLocalStringValue(255, DataModel::StrEncoding::Utf8);
}

// Defined here because the header only forward-declares TagValue, and destroying the scratch
// values needs the complete type.
ScriptRuntime::~ScriptRuntime() = default;

std::uint16_t ScriptRuntime::FindScriptIndex(std::uint16_t externalNumber) const
{
    return m_table.FindScriptIndex(externalNumber);
}

bool ScriptRuntime::ReadScriptTable(ProjectStream& stream, const ProjectSectionHeader& header)
{
    const std::uint32_t marks = header.Get(ProjectHeaderLayout::ScriptTimeMarkCount);
    // A count of zero leaves the list as it was, not emptied.
    if (marks != 0) {
        m_timeMarks.assign(marks, 0xFFFFFFFFu);
    }
    const bool read = m_table.Read(stream, header);
    // Done also after a failed read, so the counts always match the table's Count(). Counts of
    // entries that remain are kept.
    m_useCounts.resize(m_table.Count(), 0);
    return read;
}

std::string ScriptRuntime::GetScriptName(std::uint16_t index) const
{
    ScriptError guard(m_host.GetProjectFilePath());
    // The guard reports a file error unless the kind is set back to 0, so each early return below
    // leaves a message without posting it itself.
    guard.SetKind(1);
    ProjectStream stream;
    if (!stream.Open(m_host.GetProjectFilePath())) {
        return {};
    }
    std::uint32_t textId = 0xFFFFFFFF;
    if (index < m_table.Count()) {
        // Name entries are 4 bytes each, so index 3 lies 12 bytes after NamePosition. The sum is
        // formed in 64 bits and cannot wrap. An index outside the table skips this and keeps the
        // preset id.
        if (!stream.Seek(std::uint64_t{m_table.NamePosition()} + 4ull * index) || !stream.ReadU32(textId)) {
            return {};
        }
    }
    guard.SetKind(0);
    return KTN::Utility::StringToUpper(KTN::Utility::TrimSpaces(m_host.GetName(textId), true, true));
}

bool ScriptRuntime::RefuseDeepRun(std::uint16_t index)
{
    // The depth counts runs already in progress: with kMaxNesting at 32, the 32nd nested run still
    // starts and the 33rd is refused.
    if (m_runDepth < kMaxNesting) {
        return false;
    }
    // One message per outermost run; StartStepBudget clears the flag. Without it a script that
    // calls itself in a loop would post one for each refused call.
    if (std::exchange(m_nestingReported, true)) {
        return true;
    }
    SystemMessage::PostScriptError(ScriptTexts::NestingLimit(GetScriptName(index), kMaxNesting),
                                   SystemMessage::Action::None);
    return true;
}

std::unique_ptr<ScriptContext> ScriptRuntime::BuildContext(ProjectStream& stream, std::uint16_t index, bool nested)
{
    const ScriptRecord& record = m_table.Record(index);
    // Checked before the buffer is allocated, so a wrong length in the table cannot ask for more
    // memory than the file is long. The callers have already checked the index against the table.
    if (!stream.Contains(record.codePosition, record.codeLength, 1)) {
        return nullptr;
    }
    std::vector<std::uint8_t> code(record.codeLength);
    if (!code.empty() && !stream.ReadAt(code.data(), record.codeLength, record.codePosition)) {
        return nullptr;
    }
    return std::make_unique<ScriptContext>(*this, std::move(code), index, nested);
}

// Returns 1 when the interpreter ran to a stop, also one caused by a reported error, and 0 when
// the run was refused, could not be prepared or met an unknown command group.
std::uint32_t ScriptRuntime::RunEventScript(std::uint16_t index, bool nested)
{
    if (index >= m_table.Count() || RefuseDeepRun(index)) {
        return 0;
    }
    // Declared first and so destroyed last: the stop line is written after the leave command and
    // the clearing of the flags, and the measured time includes them.
    const RunProbe probe(*this, index);
    RunGuard run(*this);
    NestingLevel level(*this);
    ScriptError guard(m_host.GetProjectFilePath());
    guard.SetKind(1);
    ProjectStream stream;
    if (!stream.Open(m_host.GetProjectFilePath()) || !PrepareScriptTags(index)) {
        return 0;
    }
    std::unique_ptr<ScriptContext> context = BuildContext(stream, index, nested);
    // The context owns its copy of the code, so the file need not stay open while the script runs;
    // nested runs and name lookups open it themselves.
    stream.Close();
    if (!context) {
        return 0;
    }
    // The guard lives until the run has ended, so its kind is cleared now, when nothing more is
    // read from the file here.
    guard.SetKind(0);
    return RunContext(*context, nested);
}

bool ScriptRuntime::PrepareScriptTags(std::uint16_t index)
{
    if (index >= m_table.ListCount()) {
        return false;
    }
    const std::vector<std::uint32_t>& tags = m_table.ReadTags(index);
    if (tags.empty()) {
        return true;
    }
    // RunScriptWithParam adds a call's arguments to the current frame before the run. For an
    // outermost call that is this same frame, and clearing it for a call target would drop them.
    if (!m_table.IsCallTarget(index)) {
        RunFrame& frame = CurrentFrame();
        const std::size_t count = std::min<std::size_t>(m_host.GetCommunicationCount(), RunFrame::kCommunications);
        for (std::size_t c = 0; c < count; ++c) {
            frame.marked[c].clear();
            frame.read[c].clear();
        }
    }
    ReadTagsBeforeRun(tags);
    return true;
}

// Sorts the tags by communication, so that each communication gets a single blocking read for its
// whole list. Ids the registry does not know are skipped.
void ScriptRuntime::ReadTagsBeforeRun(const std::vector<std::uint32_t>& ids)
{
    RunFrame& frame = CurrentFrame();
    for (std::uint32_t id : ids) {
        TagValue* tag = TagRegistry::Instance().Find(id);
        // Tags of communications the frame cannot hold (8 and above) are read by nobody here:
        // their communications keep them current by subscription.
        if (tag == nullptr || tag->GetCommIndex() >= RunFrame::kCommunications) {
            continue;
        }
        const std::uint8_t c = tag->GetCommIndex();
        DataModel::DataAbs* data = tag->GetData();
        bool enclosing = false;
        // Looks at the enclosing levels only: at depth 3 these are levels 0 and 1, while level 2
        // is the current one. At depth 0 or 1 nothing is searched.
        for (std::size_t level = 0; level + 1 < m_depth && !enclosing; ++level) {
            const lq::Core::DataList& marked = m_frames[level].marked[c];
            enclosing = std::find(marked.begin(), marked.end(), data) != marked.end();
        }
        // An outer run has already read and marked this object. Marking it again would let the
        // inner run's Marks clear the flag while the outer run still needs it.
        if (!enclosing) {
            frame.marked[c].push_back(data);
            frame.read[c].push_back(data);
        }
    }
    const std::size_t count = std::min<std::size_t>(m_host.GetCommunicationCount(), RunFrame::kCommunications);
    for (std::size_t c = 0; c < count; ++c) {
        // Communications without tags are left out, so a script pays only for those it uses. The
        // result is not used: the run goes on after a failed read too.
        if (!frame.read[c].empty()) {
            m_host.PriorityReadSync(static_cast<std::uint8_t>(c), frame.read[c]);
        }
    }
}

std::uint32_t ScriptRuntime::RunContext(ScriptContext& context, bool nested)
{
    std::vector<DataModel::DataAbs*> marked;
    for (const lq::Core::DataList& list : CurrentFrame().marked) {
        marked.insert(marked.end(), list.begin(), list.end());
    }
    Marks marks(std::move(marked));
    // A nested run relies on the enter and leave commands of the run around it; sending them here
    // would leave in the middle of the outer script.
    if (nested) {
        return ScriptInterpreter::Run(context) ? 1 : 0;
    }
    // Declared after the marks, so the leave command is sent while the flags are still set.
    EnterLeave bracket(m_host);
    return ScriptInterpreter::Run(context) ? 1 : 0;
}

std::uint32_t ScriptRuntime::RunScriptDirect(std::uint16_t index, std::uint16_t)
{
    const auto it = m_loaded.find(index);
    if (it == m_loaded.end()) {
        // Taken before the depth check and the RunGuard below, because RunEventScript does both
        // itself and the run would otherwise count twice.
        return RunEventScript(index, true);
    }
    if (RefuseDeepRun(index)) {
        return 0;
    }
    RunGuard run(*this);
    return ScriptInterpreter::Run(*it->second) ? 1 : 0;
}

// The order matters: the arguments are read first so that current values reach the parameters,
// then the script runs, and the results are copied back only if the run returned 1.
bool ScriptRuntime::RunScriptWithParam(std::uint16_t callKey, bool nested)
{
    const std::uint16_t script = m_table.FindCallScript(callKey);
    std::vector<std::uint32_t> ids;
    if (!m_table.GetCallArguments(callKey, ids)) {
        return false;
    }
    ReadTagsBeforeRun(ids);
    if (!CopyArguments(callKey, false)) {
        return false;
    }
    if (RunEventScript(script, nested) == 0) {
        return false;
    }
    return CopyArguments(callKey, true);
}

// Inwards, every binding copies argument to parameter; outwards, only those with writeBack copy
// parameter to argument. With two bindings of which one writes back, a call makes two copies in
// and one out. A binding with an unknown tag is skipped and the rest still copied.
bool ScriptRuntime::CopyArguments(std::uint16_t callKey, bool out)
{
    const std::vector<ScriptBinding>* bindings = m_table.FindBindings(callKey);
    if (bindings == nullptr) {
        return false;
    }
    for (const ScriptBinding& binding : *bindings) {
        TagValue* parameter = TagRegistry::Instance().Find(binding.parameter);
        TagValue* argument = TagRegistry::Instance().Find(binding.argument);
        if (parameter == nullptr || argument == nullptr) {
            continue;
        }
        if (!out) {
            argument->AssignTo(*parameter);
        } else if (binding.writeBack) {
            parameter->AssignTo(*argument);
        }
    }
    return true;
}

// Neither opens the file nor reads tags, so the values are those the armed subscriptions have
// delivered. The caller has already checked the depth.
std::uint32_t ScriptRuntime::RunLoaded(ScriptContext& context, const std::vector<TagValue*>& marks)
{
    RunGuard run(*this);
    Marks marked(DataOf(marks));
    EnterLeave bracket(m_host);
    return ScriptInterpreter::Run(context) ? 1 : 0;
}

std::uint32_t ScriptRuntime::RunScriptCached(std::uint16_t index)
{
    if (index >= m_table.Count()) {
        return 0;
    }
    const auto it = m_loaded.find(index);
    if (it == m_loaded.end()) {
        SystemMessage::PostScriptError(ScriptTexts::kNotLoaded, SystemMessage::Action::None);
        return 0;
    }
    if (RefuseDeepRun(index)) {
        return 0;
    }
    const auto armed = m_armedReadTags.find(index);
    // A script that is loaded but not armed still runs, with no data marked.
    return RunLoaded(*it->second, armed != m_armedReadTags.end() ? armed->second : std::vector<TagValue*>{});
}

bool ScriptRuntime::RunCallCached(std::uint16_t callKey)
{
    const std::uint16_t script = m_table.FindCallScript(callKey);
    const auto it = m_loaded.find(script);
    if (it == m_loaded.end()) {
        SystemMessage::PostScriptError(ScriptTexts::kNotLoaded, SystemMessage::Action::None);
        return false;
    }
    // The depth is checked first, so a refused call leaves the parameters unchanged.
    if (RefuseDeepRun(script) || !CopyArguments(callKey, false)) {
        return false;
    }
    std::vector<TagValue*> marks;
    if (const auto armed = m_armedReadTags.find(script); armed != m_armedReadTags.end()) {
        marks = armed->second;
    }
    // The arguments belong to the call and not to the script, so they are armed under the call key
    // and added to the script's own marks.
    if (const auto armed = m_armedArgumentTags.find(callKey); armed != m_armedArgumentTags.end()) {
        marks.insert(marks.end(), armed->second.begin(), armed->second.end());
    }
    RunGuard run(*this);
    Marks marked(DataOf(marks));
    EnterLeave bracket(m_host);
    const bool ran = ScriptInterpreter::Run(*it->second);
    // The copy back happens before the guards above are destroyed, so the arguments are written
    // with the flags still set and before the leave command. In RunScriptWithParam it comes after
    // both.
    return ran && CopyArguments(callKey, true);
}

// The code is read at the first load only; later loads just count one more use. The nested value
// therefore matters for the first caller alone.
bool ScriptRuntime::LoadOne(std::uint16_t index, bool nested)
{
    if (index >= m_table.RecordCount()) {
        return false;
    }
    if (m_loaded.count(index) == 0) {
        ScriptError guard(m_host.GetProjectFilePath());
        guard.SetKind(1);
        ProjectStream stream;
        if (!stream.Open(m_host.GetProjectFilePath())) {
            return false;
        }
        std::unique_ptr<ScriptContext> context = BuildContext(stream, index, nested);
        if (!context) {
            return false;
        }
        guard.SetKind(0);
        m_loaded.emplace(index, std::move(context));
    }
    if (index < m_useCounts.size()) {
        ++m_useCounts[index];
    }
    return true;
}

bool ScriptRuntime::LoadScript(std::uint16_t index)
{
    if (!LoadOne(index, false) || index >= m_table.CalledListCount()) {
        return false;
    }
    // If one of these fails, the scripts loaded before it stay loaded and counted.
    for (std::uint16_t called : m_table.CalledScripts(index)) {
        if (!LoadOne(called, true)) {
            return false;
        }
    }
    return true;
}

void ScriptRuntime::UnloadOne(std::uint16_t index)
{
    const auto it = m_loaded.find(index);
    if (it == m_loaded.end()) {
        return;
    }
    if (index < m_useCounts.size() && m_useCounts[index] > 0) {
        --m_useCounts[index];
    }
    // A script loaded by two triggers has count 2: the first unload leaves 1 and keeps it, the
    // second erases it. Erasing destroys the context, so no reference to it may be used after
    // that.
    if (index >= m_useCounts.size() || m_useCounts[index] == 0) {
        m_loaded.erase(it);
    }
}

bool ScriptRuntime::UnloadScript(std::uint16_t index)
{
    if (index >= m_table.RecordCount()) {
        return false;
    }
    UnloadOne(index);
    if (index < m_table.CalledListCount()) {
        for (std::uint16_t called : m_table.CalledScripts(index)) {
            UnloadOne(called);
        }
    }
    return false;
}

std::uint16_t ScriptRuntime::GetUseCount(std::uint16_t index) const
{
    return index < m_useCounts.size() ? m_useCounts[index] : 0;
}

namespace {

// The script's own list, then each called script's, as the table gives them.
template <class Visit>
void ForScriptAndCalled(const ScriptTable& table, std::uint16_t index, bool watched, Visit visit)
{
    // Visits a tag once per list it appears in, without removing duplicates. Arming and disarming
    // both walk this way, which keeps their AddUse and ReleaseUse calls in balance.
    auto walk = [&](std::uint16_t script) {
        if (script >= table.ListCount()) {
            return;
        }
        for (std::uint32_t id : watched ? table.WatchedTags(script) : table.ReadTags(script)) {
            if (TagValue* tag = TagRegistry::Instance().Find(id)) {
                visit(*tag);
            }
        }
    };
    walk(index);
    if (index < table.CalledListCount()) {
        for (std::uint16_t called : table.CalledScripts(index)) {
            walk(called);
        }
    }
}

} // namespace

// The read tags are put in use so that they stay current between runs; the watched tags only get
// the observer. One tag can be in both lists.
bool ScriptRuntime::ArmScriptTags(std::uint16_t index, UpdateObserver& observer)
{
    if (index >= m_table.ListCount()) {
        return false;
    }
    std::vector<TagValue*> armed;
    ForScriptAndCalled(m_table, index, false, [&](TagValue& tag) {
        m_host.AddUse(tag);
        armed.push_back(&tag);
    });
    ForScriptAndCalled(m_table, index, true, [&](TagValue& tag) {
        // The observer is borrowed, not owned: it has to live until DisarmScriptTags has removed
        // it with the same pointer.
        tag.GetData()->AddObserver(DataModel::ObserverWord::Borrowed(&observer));
    });
    m_armedReadTags[index] = std::move(armed);
    m_subscriptionsChanged = true;
    return true;
}

bool ScriptRuntime::DisarmScriptTags(std::uint16_t index, UpdateObserver& observer)
{
    if (index >= m_table.ListCount()) {
        return false;
    }
    ForScriptAndCalled(m_table, index, false, [&](TagValue& tag) { m_host.ReleaseUse(tag); });
    ForScriptAndCalled(m_table, index, true, [&](TagValue& tag) { tag.GetData()->RemoveObserver(&observer); });
    m_armedReadTags.erase(index);
    m_subscriptionsChanged = true;
    return true;
}

// A call without arguments returns false and changes nothing, so it has no entry to disarm later
// either.
bool ScriptRuntime::ArmCallTags(std::uint16_t callKey)
{
    if (callKey == kNoCall) {
        return true;
    }
    std::vector<std::uint32_t> ids;
    if (!m_table.GetCallArguments(callKey, ids) || ids.empty()) {
        return false;
    }
    std::vector<TagValue*> armed;
    for (std::uint32_t id : ids) {
        if (TagValue* tag = TagRegistry::Instance().Find(id)) {
            m_host.AddUse(*tag);
            armed.push_back(tag);
        }
    }
    m_armedArgumentTags[callKey] = std::move(armed);
    m_subscriptionsChanged = true;
    return true;
}

bool ScriptRuntime::DisarmCallTags(std::uint16_t callKey)
{
    if (callKey == kNoCall) {
        return true;
    }
    const auto it = m_armedArgumentTags.find(callKey);
    if (it == m_armedArgumentTags.end()) {
        return false;
    }
    // Releases the stored tags instead of asking the table again, so exactly those that
    // ArmCallTags added are given back.
    for (TagValue* tag : it->second) {
        m_host.ReleaseUse(*tag);
    }
    m_armedArgumentTags.erase(it);
    m_subscriptionsChanged = true;
    return true;
}

bool ScriptRuntime::TakeSubscriptionsChanged()
{
    // Reading clears the flag, so many arms and disarms in a row lead to one update of the
    // subscriptions.
    return std::exchange(m_subscriptionsChanged, false);
}

// Operand B with kind 2 gives DoubleB; 0 and kinds above 3 give the unsigned slot. The reference
// is to a shared slot that nested runs use too, so its value lasts only until the next constant of
// that operand and kind.
TagValue& ScriptRuntime::Scratch(Operand operand, std::uint8_t kind)
{
    const bool a = operand == Operand::A;
    switch (kind) {
    case 1: return *m_scratch[a ? SignedA : SignedB];
    case 2: return *m_scratch[a ? DoubleA : DoubleB];
    case 3: return *m_scratch[a ? TextA : TextB];
    default: return *m_scratch[a ? UnsignedA : UnsignedB];
    }
}
