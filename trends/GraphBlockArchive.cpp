// The archive side of a graph block: continuous saving into its TDB ring file, the archive
// operations that load, save, delete and view text archives, and the viewer buffer.

#include "platform/os/PathMapping.h"
#include "controls/lists/FileListSource.h"
#include "controls/lists/SelectionListCommand.h"
#include "gui/SpecialFunctionsAbs.h"
#include "objects/actions/ClickableObjectBase.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "trends/ArchiveFileName.h"
#include "trends/GraphBlockManager.h"
#include "trends/GraphBlock.h"
#include "utility/AtomicFile.h"
#include "utility/FolderBeneath.h"
#include "utility/RuntimeOwnFiles.h"
#include "utility/OperatorFileName.h"
#include "utility/StringUtilities.h"
#include "trends/GraphBlockSettings.h"
#include "trends/TdbFile.h"
#include "trends/TdbFileOperations.h"
#include "trends/TdbToArchiveExporter.h"
#include "trends/TextArchive.h"
#include "tags/NumericValue.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <optional>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

// Looks at the path itself and does not follow a link, so a dangling link counts as existing. The
// error code overload keeps a failed lookup from throwing; such a path then counts as absent.
bool ArchiveFileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// A name inside the archive folder: no folder part, no drive, no climbing.
bool IsPlainArchiveName(const std::string& text)
{
    // The colon rules out drive forms such as "C:x". Two dots are refused anywhere in the name, so
    // "a..b" fails as well as "../a". An empty name is no name.
    return !text.empty() && text.find_first_of("/\\:") == std::string::npos && text.find("..") == std::string::npos;
}

bool IsAbsoluteArchivePath(const std::string& text)
{
    if (!text.empty() && (text[0] == '/' || text[0] == '\\')) {
        return true;
    }
    // The cast is needed because isalpha is undefined for negative char values, which the bytes of
    // a UTF-8 name can be.
    return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) != 0 && text[1] == ':';
}

// The temporaries that a killed write of one of the folder's archives or of the block's TDB file
// left; what else lies in the folder stays.
void RemoveArchiveWriteLeftovers(const std::string& folder, const std::string& tdbName)
{
    const std::optional<KTN::Utility::FolderBeneath> opened = KTN::Utility::FolderBeneath::Open(folder);
    if (!opened) {
        return;
    }
    const std::string extension = ArchiveFileName::Extension;
    // The TDB name has to match exactly, while an archive is known by its extension in either
    // case, which relies on the extension constant being lower case. A name made up of the
    // extension alone is not taken for an archive.
    KTN::Utility::RemoveAtomicWriteLeftovers(*opened, [&](const std::string& target) {
        return target == tdbName ||
               (target.size() > extension.size() &&
                KTN::Utility::StringToLower(target.substr(target.size() - extension.size())) == extension);
    });
}

} // namespace

// Prepares the archive folder and, for a local block with continuous saving, the TDB file. False
// comes back only when the folder cannot be prepared or lies on forbidden storage. A failure
// inside SetUpTdbFile still returns true and shows only in m_continuousSaving.
bool GraphBlock::SetupContinuousSaving()
{
    if (!m_archiving) {
        return true;
    }
    if (!m_tdb->Prepare(m_operands[0].GetText(), m_relativeToStorage, &m_operands[1])) {
        SystemMessage::PostError("Could not find or create path for graph archives. Archiving was disabled.",
                                 SystemMessage::Action::None);
        // From here on the block also refuses file lists and queued archive operations, since
        // CreateFileList and QueueArchiveOperation test the same flag.
        m_archiving = false;
        return false;
    }
    // Done before the continuous saving test because text archives are written to this folder too.
    // The name is made afresh as m_tdbName is not set yet.
    RemoveArchiveWriteLeftovers(m_tdb->GetFolder(), TdbFileName::Make(m_id));
    // Leaving here keeps m_tdbName as it was, and ExportTdb and SaveSample do nothing while it is
    // empty.
    if (!m_continuousSaving || m_remote) {
        return true;
    }
    m_tdbName = TdbFileName::Make(m_id);
    if (m_settings.IsStorageForbidden(m_tdb->GetFolder())) {
        // CountTags(false) is called only for a block that was running, so the test has to come
        // before m_running is cleared.
        if (m_running) {
            CountTags(false);
        }
        m_running = false;
        m_runningState->SetFromUInt8(0);
        m_tdbRefused = true;
        return false;
    }
    SetUpTdbFile();
    return true;
}

// Decides what becomes of a TDB file from an earlier run. A missing file, or one the check neither
// accepts nor leaves unchecked, is simply replaced. An accepted one is exported to a text archive,
// imported into the ring, or both, and is replaced only once its samples are archived or it turns
// out to be gone. Each failure ends in DisableContinuousSaving, so callers look at that flag.
void GraphBlock::SetUpTdbFile()
{
    const std::string path = m_tdb->PathOf(m_tdbName);
    // Registered before anything touches the file, so that DeleteArchive cannot remove it: Unlink
    // refuses names the runtime keeps.
    KTN::Utility::KeepAsRuntimeFile(path);
    if (ArchiveFileExists(path)) {
        const TdbCheck check = TdbFileChecker(*m_tdb, m_tdbName);
        if (check == TdbCheck::Unchecked) {
            // Kept for a later run: it may hold samples nobody archived yet.
            DisableContinuousSaving("Cannot modify old continuous saving file. Maybe the file is used by a different "
                                    "process. Continuous saving was disabled for GraphBlock ");
            return;
        }
        if (check == TdbCheck::Accepted) {
            bool exported = true;
            // A block that is stopped and imports its file puts the export off and only notes it
            // in m_exportPending. In that case exported stays true, which says nothing has failed
            // so far.
            if (m_running || !m_importTdb) {
                exported = TdbToArchiveExporter(*m_tdb, m_tdbName);
            } else {
                m_exportPending = true;
            }
            if (m_importTdb) {
                if (TdbFileImporter(*m_tdb, m_tdbName)) {
                    // The ring now starts at slot 0; the file follows it so that slot and record agree.
                    if (!TdbFileWriter(*m_tdb, m_tdbName, true)) {
                        DisableContinuousSaving("Cannot create buffer for continuous saving. Continuous saving was "
                                                "disabled for GraphBlock ");
                    }
                    return;
                }
                // The failed import can leave no file behind. There is nothing to export then, so
                // a new file is made at once.
                if (!ArchiveFileExists(path)) {
                    ReplaceTdbFile();
                    return;
                }
                // The file is kept and continued although the import failed. A pending export
                // stays noted, because m_exportPending is not touched on this way out.
                if (TdbFileFitsRing(*m_tdb, m_tdbName)) {
                    return;
                }
                // A file of another ring size cannot be continued: archived before it is replaced.
                if (std::exchange(m_exportPending, false)) {
                    exported = TdbToArchiveExporter(*m_tdb, m_tdbName);
                }
            }
            if (!exported) {
                // Its samples are in no archive yet: the file stays for the next start.
                DisableContinuousSaving("Cannot modify old continuous saving file. Maybe the file is used by a "
                                        "different process. Continuous saving was disabled for GraphBlock ");
                return;
            }
        }
    }
    // Reached with no file, with a file the check turned down, or with one whose samples have been
    // exported.
    ReplaceTdbFile();
}

void GraphBlock::ReplaceTdbFile()
{
    // Written aside and renamed over the old file.
    if (!TdbFileWriter(*m_tdb, m_tdbName)) {
        DisableContinuousSaving("Cannot create buffer for continuous saving. Continuous saving was disabled for "
                                "GraphBlock ");
    }
}

void GraphBlock::DisableContinuousSaving(const std::string& reason)
{
    // The id is appended directly, so each reason has to end in a space: "GraphBlock " and id 5
    // give "GraphBlock 5".
    SystemMessage::PostError(reason + std::to_string(m_id), SystemMessage::Action::None);
    // Only continuous saving ends. m_archiving stays set, so text archives can still be saved,
    // loaded and deleted.
    m_continuousSaving = false;
}

void GraphBlock::ExportTdb()
{
    if (m_archiving && m_continuousSaving && !m_remote && !m_tdbName.empty()) {
        TdbToArchiveExporter(*m_tdb, m_tdbName);
    }
}

void GraphBlock::SaveSample(std::uint32_t slot, std::int64_t time, std::uint32_t count, std::uint32_t oldest)
{
    // The same four conditions as in ExportTdb. The flag has to be tested beside the name, because
    // DisableContinuousSaving leaves m_tdbName filled.
    if (m_archiving && m_continuousSaving && !m_remote && !m_tdbName.empty()) {
        TdbFileAppender(*m_tdb, m_tdbName, slot, time, count, oldest);
    }
}

// Remembers which operation the next file name is meant for. A newer choice replaces the older
// one, but entries already queued keep the operation they were queued with.
void GraphBlock::SetArchiveOperation(std::uint16_t id)
{
    const std::lock_guard<std::mutex> lock(m_operationLock);
    m_operation = id;
}

// The return type is wider than the 16-bit ids so that -1, meaning no operation, cannot collide
// with one of them.
std::int32_t GraphBlock::GetArchiveOperation() const
{
    const std::lock_guard<std::mutex> lock(m_operationLock);
    return m_operation;
}

// The value is made on first use and then reused, emptied, so a name from an earlier dialog does
// not show up in the next one.
DisplayableValue* GraphBlock::TakeFileNameValue()
{
    if (!m_fileName) {
        m_fileName = std::make_unique<DisplayableValue>(CreateLocalStringValue(kFileNameLength, DataModel::StrEncoding::Utf8), false, 0);
        m_fileName->GetValue()->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(this));
        return m_fileName.get();
    }
    ClearFileNameValue();
    return m_fileName.get();
}

void GraphBlock::ClearFileNameValue()
{
    if (!m_fileName) {
        return;
    }
    // Emptying the value is no choice of the operator: nobody is told.
    DataModel::DataAbs* data = m_fileName->GetValue()->GetData();
    // The order matters: the observer comes off, the text changes, the observer goes back on. With
    // the observer still attached, the change would be reported to this block like a chosen name.
    data->RemoveObserver(this);
    m_fileName->SetFromText({});
    data->AddObserver(DataModel::ObserverWord::Borrowed(this));
}

// The data holds only a borrowed pointer to this block, so this has to run before the block goes.
// ClearFileNameValue must not follow it, as that would attach the observer again.
void GraphBlock::StopObservingFileName()
{
    if (m_fileName) {
        m_fileName->GetValue()->GetData()->RemoveObserver(this);
    }
}

std::unique_ptr<FileListSource> GraphBlock::CreateFileList(FileListOrder order)
{
    // TakeFileNameValue is called for its effect: it creates or empties m_fileName, which
    // OpenArchiveFileList then hands to the dialog.
    if (!m_archiving || TakeFileNameValue() == nullptr) {
        return nullptr;
    }
    return m_tdb->CreateArchiveFileList(order.ascending, order.byName);
}

bool GraphBlock::OpenArchiveFileList(SF::ScreenObject* caller, FileListOrder order)
{
    std::unique_ptr<FileListSource> list = CreateFileList(order);
    if (!list) {
        return false;
    }
    // A caller that is null or not clickable gives null here, and the dialog opens without the
    // caller's common data.
    auto* clickable = dynamic_cast<ClickableObjectBase*>(caller);
    OpenValueListDialog(m_fileName.get(), clickable != nullptr ? &clickable->Common() : nullptr, std::move(list),
                        ListKind::kFiles, 0);
    return true;
}

// Only these four operations have a confirmation setting. The variable and path variants get
// 0xFFFF, the same value that a record entry of -1 turns into through the cast below.
std::uint16_t GraphBlock::GetConfirmationFor(std::uint16_t operation) const
{
    // The record holds them in the order save as, load, delete, save.
    std::size_t which = 0;
    switch (operation) {
    case SaveArchiveFileAs: which = 0; break;
    case LoadArchiveFile: which = 1; break;
    case DeleteArchiveFile: which = 2; break;
    case SaveArchiveFile: which = 3; break;
    default: return 0xFFFF;
    }
    return static_cast<std::uint16_t>(m_confirmations.at(which));
}

bool GraphBlock::QueueArchiveOperation()
{
    // Without a name value the text is empty. That is enough for SaveArchiveFile, which builds its
    // own name from the sample times.
    return QueueArchiveOperation(m_fileName ? m_fileName->GetText(true) : std::string());
}

// Does not queue the operation itself but runs the confirm function with the block id and the
// operation id.
void GraphBlock::OnFileNameChosen()
{
    const std::int32_t operation = GetArchiveOperation();
    // Holding the shared pointer keeps the registry alive through Execute; it is null once the
    // registry has gone.
    std::shared_ptr<SF::SpecialFunctionsAbs> functions = m_manager.GetSpecialFunctions();
    if (operation < 0 || !functions) {
        return;
    }
    functions->Execute(kConfirmGraphAction, SF::Argument::FromValue(SF::Argument::KindWord, m_id),
                       SF::Argument::FromValue(SF::Argument::KindWord, static_cast<std::uint32_t>(operation)), nullptr,
                       1, -1);
}

bool GraphBlock::QueueArchiveOperation(const std::string& text)
{
    if (!m_archiving) {
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(m_operationLock);
        if (m_operation < 0) {
            return false;
        }
        // Operation and text are paired under the lock, so a later SetArchiveOperation cannot
        // change what this entry does. m_operation itself stays set until a run of it succeeds.
        m_queuedOperations.emplace_back(static_cast<std::uint16_t>(m_operation), text);
    }
    // One command goes out for each entry, and RunArchiveOperation takes one entry for each call,
    // the oldest first.
    QueueCommand(QueueCodes::GraphBlock::Archive);
    return true;
}

void GraphBlock::RunArchiveOperation()
{
    std::pair<std::uint16_t, std::string> operation;
    {
        const std::lock_guard<std::mutex> lock(m_operationLock);
        if (m_queuedOperations.empty()) {
            return;
        }
        // The entry is moved out under the lock and run after its release. The run takes
        // m_operationLock again in done(), and std::mutex is not recursive, so holding it here
        // would deadlock.
        operation = std::move(m_queuedOperations.front());
        m_queuedOperations.erase(m_queuedOperations.begin());
    }
    RunArchiveOperation(operation.first, operation.second);
}

// Turns the operator's text into a placed file, or returns nothing after posting the message
// itself, so callers just leave. With addExtension the name "run1" gets the archive extension
// before it is placed in the archive folder, while "../run1" is refused.
std::optional<KTN::Utility::PlacedFile> GraphBlock::ArchivePath(std::uint16_t id, const std::string& text,
                                                                bool addExtension, bool absolute)
{
    const std::string name = addExtension ? ArchiveFileName::AddExtension(text) : text;
    if (absolute && !IsAbsoluteArchivePath(text)) {
        const char* verb = id == SaveArchiveFileAsPath ? "save" : id == LoadArchiveFilePath ? "load" : "view";
        SystemMessage::PostError(std::string("Cannot ") + verb + " graph file from full path: Given path is not absolute.",
                                 SystemMessage::Action::None);
        return {};
    }
    // Typed names and full paths go through the one placement of names from outside: a name in
    // the archive folder, a full path below the device root, and no link that leads out of either.
    const bool named = absolute || IsPlainArchiveName(text);
    std::optional<KTN::Utility::PlacedFile> placed =
        named ? KTN::Utility::PlaceOperatorFileName(m_tdb->FolderForFileCalls(), name) : std::nullopt;
    if (!placed) {
        SystemMessage::PostFileNotWritable(KTN::Utility::InvalidFileNameText, SystemMessage::Action::None);
        return {};
    }
    // The boot medium is named by its device path.
    const std::string plain = placed->Shown();
    // The storage test expects device paths, so the placed path is mapped back first. Without a
    // mapping the path is tested as it stands.
    if (absolute && m_settings.IsStorageForbidden(Os::LinuxToDevicePath(plain).value_or(plain))) {
        SystemMessage::PostInvalidPath(text, SystemMessage::Action::None);
        return {};
    }
    return *placed;
}

// Carries out one queued operation. Loading and viewing share a branch, as do the three forms of
// save as. Wherever ArchivePath returns nothing the branch ends without a message of its own,
// because one has been posted already.
void GraphBlock::RunArchiveOperation(std::uint16_t id, const std::string& text)
{
    const bool absolute = id == SaveArchiveFileAsPath || id == LoadArchiveFilePath || id == ViewArchiveFilePath;
    // These three ids take the name exactly as given. All other names get the archive extension.
    const bool addExtension = id != LoadArchiveFile && id != ViewArchiveFile && id != DeleteArchiveFile;
    // Clears the chosen operation only if it is still this one. If a delete was chosen while a
    // load was running, the end of the load leaves the delete in place.
    auto done = [this, id] {
        const std::lock_guard<std::mutex> lock(m_operationLock);
        if (m_operation == id) {
            m_operation = -1;
        }
    };
    switch (id) {
    case LoadArchiveFile:
    case LoadArchiveFileVar:
    case LoadArchiveFilePath:
    case ViewArchiveFile:
    case ViewArchiveFileVar:
    case ViewArchiveFilePath: {
        const bool view = id == ViewArchiveFile || id == ViewArchiveFileVar || id == ViewArchiveFilePath;
        if (view && text.empty()) {
            SystemMessage::PostError("Error loading archive: No filename given.", SystemMessage::Action::None);
            return;
        }
        const std::optional<KTN::Utility::PlacedFile> path = ArchivePath(id, text, addExtension, absolute);
        if (!path) {
            return;
        }
        // Loading fills the block's own buffer, which a running block is writing samples to.
        // Viewing is allowed while the block runs.
        if (!view && IsRunning()) {
            SystemMessage::PostGraphBlockRunning(SystemMessage::Action::None);
            return;
        }
        const int result = view ? TextArchive::LoadForViewing(*this, *path) : TextArchive::LoadIntoBuffer(*this, *path);
        // A positive result is success and a negative one posts the unreadable file message. Zero
        // does neither, so the operation stays chosen.
        if (result > 0) {
            done();
        } else if (result < 0) {
            SystemMessage::PostFileNotReadable(text, SystemMessage::Action::None);
        }
        return;
    }
    case SaveArchiveFileAs:
    case SaveArchiveFileAsVar:
    case SaveArchiveFileAsPath: {
        const std::optional<KTN::Utility::PlacedFile> path = ArchivePath(id, text, true, absolute);
        // An empty ring writes no file and gives no message.
        if (path && GetSampleCount() != 0) {
            SaveRing(*path, ArchiveFileName::AddExtension(text), true);
            done();
        }
        return;
    }
    case SaveArchiveFile: {
        if (GetSampleCount() == 0) {
            return;
        }
        // The name is built from the times of the oldest and the newest sample, which is why an
        // empty ring has to be turned away first.
        const std::string name = ArchiveFileName::Make(*m_tdb, GetTimeStamp(GetOldestIndex()), GetTimeStamp(NewestIndex()));
        if (name.empty()) {
            SystemMessage::PostError("File creation failed", SystemMessage::Action::None);
            return;
        }
        SaveRing(m_tdb->PathOf(name), name, true);
        done();
        return;
    }
    case DeleteArchiveFile: DeleteArchive(text); return;
    default: return;
    }
}

void GraphBlock::SaveRing(const KTN::Utility::FileDestination& path, const std::string& name, bool reportFailure)
{
    // Held while both indexes are read and the samples written, so that the range and its contents
    // belong together.
    const BufferLock lock(*this);
    if (!TextArchive::WriteFromBuffer(*this, *m_tdb, path, name, GetOldestIndex(), NewestIndex()) && reportFailure) {
        SystemMessage::PostError("Graph: Cannot write to file: " + name, SystemMessage::Action::None);
    }
}

// The text has to equal the name of a regular file in the folder, including case. A name that is
// not plain, not listed or not placeable ends in the same message as a failed removal.
void GraphBlock::DeleteArchive(const std::string& text)
{
    // Only a name the folder lists: never a path that leads elsewhere.
    bool listed = false;
    std::error_code error;
    if (IsPlainArchiveName(text)) {
        // If the folder cannot be opened, the error code form gives an empty range, and the name
        // counts as not listed.
        for (const auto& entry : std::filesystem::directory_iterator(m_tdb->GetFolder(), error)) {
            if (entry.path().filename().string() == text && entry.is_regular_file(error)) {
                listed = true;
                break;
            }
        }
    }
    // Removed through the folder's descriptor: only that name in that folder, and never a file the
    // runtime keeps for itself there (FolderBeneath::Unlink refuses those).
    const bool placeable = listed && KTN::Utility::PlaceOperatorFile(m_tdb->GetFolder(), text);
    const std::optional<KTN::Utility::FolderBeneath> folder =
        placeable ? KTN::Utility::FolderBeneath::Open(m_tdb->GetFolder()) : std::nullopt;
    if (!folder || !folder->Unlink(text)) {
        SystemMessage::PostError("Cannot delete archive file", SystemMessage::Action::None);
    }
}

bool GraphBlock::HasViewerGraphs()
{
    const std::lock_guard<std::mutex> lock(m_viewerListLock);
    return !m_viewerGraphs.empty();
}

// Names keep the order in which they are first met, without duplicates: graphs with A, B and B, C
// give A, B, C. The graphs are called under m_viewerListLock, so CollectCurveNames must not call
// back into a method that takes it.
std::vector<std::string> GraphBlock::CollectViewerCurveNames()
{
    std::vector<std::string> names;
    const std::lock_guard<std::mutex> lock(m_viewerListLock);
    for (const GraphViewerAbs* graph : m_viewerGraphs) {
        std::vector<std::string> curves;
        graph->CollectCurveNames(curves);
        for (std::string& curve : curves) {
            if (std::find(names.begin(), names.end(), curve) == names.end()) {
                names.push_back(std::move(curve));
            }
        }
    }
    return names;
}

// The buffer is made only when it is first needed, with one zeroed entry for each ring slot. A
// buffer that exists already keeps its times.
void GraphBlock::PrepareViewerTimes()
{
    const std::lock_guard<std::mutex> lock(m_viewerTimeLock);
    if (m_viewerTimes64.empty()) {
        m_viewerTimes64.assign(GetCapacity(), 0);
    }
}

void GraphBlock::SetViewerTime(std::uint32_t slot, std::int64_t time)
{
    const std::lock_guard<std::mutex> lock(m_viewerTimeLock);
    // Also drops the time when PrepareViewerTimes has not run or ClearViewer has freed the buffer,
    // since the size is 0 then.
    if (slot < m_viewerTimes64.size()) {
        m_viewerTimes64[slot] = time;
    }
}

// Mind the argument order: three numbers of the same type, oldest index, then sample count, then
// write index.
void GraphBlock::SetViewerRing(std::uint32_t oldest, std::uint32_t count, std::uint32_t write)
{
    m_viewerOldestIndex = oldest;
    m_viewerWriteIndex = write;
    m_viewerSampleCount = count;
}

void GraphBlock::ResetViewerGraphs()
{
    const std::lock_guard<std::mutex> lock(m_viewerListLock);
    for (GraphViewerAbs* graph : m_viewerGraphs) {
        graph->PostReset();
    }
}

// Empties the viewer ring and then has the graphs repaint. The list lock is taken before the time
// lock; code that needs both has to keep that order or risk a deadlock.
void GraphBlock::ClearViewer()
{
    const std::lock_guard<std::mutex> lock(m_viewerListLock);
    {
        const std::lock_guard<std::mutex> times(m_viewerTimeLock);
        if (m_viewerGraphs.empty()) {
            // The swap gives the memory back, which clear() need not do. While a graph is still
            // shown the buffer stays allocated.
            std::vector<std::int64_t>().swap(m_viewerTimes64);
        }
    }
    // Reset before the graphs are invalidated, so that the repaint finds an empty ring.
    m_viewerWriteIndex = 0;
    m_viewerOldestIndex = 0;
    m_viewerSampleCount = 0;
    for (GraphViewerAbs* graph : m_viewerGraphs) {
        graph->Invalidate();
    }
}
