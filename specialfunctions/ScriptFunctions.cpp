/*
 * Carries out the special functions that reach beyond the shown screen: scripts, library calls,
 * program starts, the acknowledge window and snapshots. Each is a function object that gets one
 * Call, whose id or parameter can decide how the arguments are read, for example as a text or as
 * the id of a tag that ReadTagText reads afresh. Libraries and programs are marked as the
 * runtime's own files before they are loaded or started. A snapshot passes its checks of screen,
 * name, place, disk and memory before anything is written.
 */
#include "specialfunctions/ScriptFunctions.h"


#include "communication/CommunicationDirectory.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "project/ProjectRoot.h"
#include "project/ProjectTagAccess.h"
#include "rendering/BmpWriter.h"
#include "services/DllCall.h"
#include "services/ScreenManagerAbs.h"
#include "services/SystemMessageList.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "tags/UserLoggerAbs.h"
#include "utility/DateTime.h"
#include "utility/OperatorFileName.h"
#include "utility/ProcessStart.h"
#include "utility/RuntimeOwnFiles.h"
#include "utility/StorageVolumes.h"
#include "utility/StringUtilities.h"
#include "utility/SystemInformation.h"
#include "utility/SystemMessagePosters.h"

#include <filesystem>

namespace SF {

namespace {

constexpr std::int16_t kFromOperator = -1;
constexpr std::uint16_t kSnapshotByTag = 0x00D4;
constexpr std::uint16_t kExecuteByTags = 0x00D1;
constexpr std::uint64_t kSnapshotBytesPerPixel = 8;
constexpr std::uint64_t kSnapshotMemoryReserve = 524288;

// The tag's text after one synchronous read; empty without the tag.
std::string ReadTagText(std::uint32_t tagId, bool& found)
{
    TagValue* tag = TagRegistry::Instance().Find(tagId);
    found = tag != nullptr;
    if (tag == nullptr) {
        return {};
    }
    // The synchronous read comes first, so that ToString works on the value just asked for and not
    // on one left from earlier.
    CommunicationDirectory::Instance().ReadTagSync(tag);
    return tag->ToString();
}

bool HasActiveScreen()
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    return runner != nullptr && runner->GetScreenManager().GetCurrentScreenId() != ScreenManagerAbs::kNoScreen;
}

} // namespace

std::int32_t CallScript::operator()(const Call& call) const
{
    std::uint16_t index = call.first.Word();
    // Operator calls carry the script index itself: 7 runs script 7. From elsewhere 7 is an
    // external number and has to be translated first; an unknown one posts an error and runs
    // nothing.
    if (call.parameter != kFromOperator) {
        const std::uint16_t external = index;
        index = m_scripts->FindScriptIndex(external);
        if (index == ScriptRunner::kNoScript) {
            SystemMessage::PostError("Extern Script Id < " + std::to_string(external) + " > not found !",
                                     SystemMessage::Action::None);
            return 1;
        }
    }
    return static_cast<std::int32_t>(m_scripts->RunScript(index));
}

std::int32_t CallScriptParam::operator()(const Call& call) const
{
    return m_scripts->RunScriptWithParam(call.first.Word()) ? 1 : 0;
}

std::int32_t CallDll::operator()(const Call& call) const
{
    if (m_root == nullptr) {
        return 0;
    }
    KeepLibrary(call.first.Text(), m_root->GetProjectDirectory());
    ProjectTagAccess tags(*m_root, TagRegistry::Instance());
    return DllCall::CallFromParameters(tags, m_root->GetProjectDirectory(), call.first.Text(), call.second.Text()) ? 1
                                                                                                              : 0;
}

void CallDll::KeepLibrary(const std::string& libraryAndFunction, const std::string& projectFolder)
{
    const std::string library =
        DllCall::ResolveLibrary(projectFolder, DllCall::SplitLibraryAndFunction(libraryAndFunction).first);
    if (!library.empty()) {
        KTN::Utility::KeepAsRuntimeFile(library);
    }
}

std::int32_t ExternalExecute::operator()(const Call& call) const
{
    std::string program = call.first.Text();
    std::string arguments = call.second.Text();
    if (call.id == kExecuteByTags) {
        bool found = false;
        program = ReadTagText(call.first.Value(), found);
        if (!found) {
            return 0;
        }
        // A missing argument tag does not stop the start, unlike a missing program tag: `found` is
        // not tested again and the arguments are simply empty.
        arguments = ReadTagText(call.second.Value(), found);
    }
    const std::string projectFolder = m_root != nullptr ? m_root->GetProjectDirectory() : "";
    KeepNamedFiles(program, arguments, projectFolder);
    const std::string started = ResolveProgram(program, projectFolder);
    const bool ran = ShellExecuteOpen(ProcessStartInfo(started, arguments));
    // The started program stays in front with the keyboard: the runtime neither raises its
    // window nor takes the focus back (its frame keeps its active look by itself).
    if (UserLoggerAbs* log = UserLoggerAbs::Instance()) {
        // Logged whether or not the start worked, with the program as the call names it rather
        // than the resolved path.
        log->LogExecuteExternal(program, arguments);
    }
    return ran ? 1 : 0;
}

std::string ExternalExecute::ResolveProgram(const std::string& program, const std::string& projectFolder)
{
    const std::filesystem::path path(program);
    // A bare name has no folder part and is left alone, even if the project folder holds a file of
    // that name: `run` stays `run`, while `tools/run` is looked for below the project folder.
    if (projectFolder.empty() || program.empty() || path.is_absolute() || !path.has_parent_path()) {
        return program;
    }
    std::error_code error;
    const std::filesystem::path inProject = std::filesystem::path(projectFolder) / path;
    // The error_code form does not throw; a path that cannot be examined counts as absent and the
    // program stays as given.
    return std::filesystem::is_regular_file(inProject, error) ? inProject.string() : program;
}

void ExternalExecute::KeepNamedFiles(const std::string& program, const std::string& arguments,
                                     const std::string& projectFolder)
{
    const std::vector<std::string> words = SplitCommandLine(arguments);
    KeepFilesOfStart(program, words, {});
    if (!projectFolder.empty()) {
        KeepFilesOfStart(program, words, projectFolder);
    }
}

std::int32_t CallUserAcknowledgeDialog::operator()(const Call&) const
{
    SystemMessageList::Instance().OpenWindow();
    return 1;
}

std::string SaveAsBMP::FileNameFromTag(const std::string& tagText)
{
    std::string name = KTN::Utility::StringToLower(tagText);
    // Returned before the suffix is added, or an empty text would become `.bmp` and pass the
    // caller's check for an empty name.
    if (name.empty()) {
        return name;
    }
    // The length test keeps size() - 4 from wrapping around, where compare would throw.
    // `Plant.BMP` is already `plant.bmp` here and stays so; `Plant` becomes `plant.bmp` by the
    // suffix.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".bmp") != 0) {
        name += ".bmp";
    }
    return name;
}

std::string SaveAsBMP::FileNameNow()
{
    const KTN::Utility::DateTime now;
    std::string stamp;
    now.FormatParts(stamp, "dd.MM.yyyy", "HH.mm.ss", "_");
    return "Screenshot_" + stamp + ".bmp";
}

std::optional<KTN::Utility::PlacedFile> SaveAsBMP::ResolvePath(const std::string& name, const std::string& dataFolder)
{
    return KTN::Utility::PlaceOperatorFileName(dataFolder, name);
}

std::int32_t SaveAsBMP::operator()(const Call& call) const
{
    if (m_root == nullptr || !HasActiveScreen()) {
        return 0;
    }
    std::string name;
    if (call.id == kSnapshotByTag) {
        bool found = false;
        name = FileNameFromTag(ReadTagText(call.first.Value(), found));
        if (name.empty()) {
            SystemMessage::PostError("Cannot store BMP, because filename is empty", SystemMessage::Action::None);
            return 0;
        }
    } else {
        name = FileNameNow();
    }
    const std::optional<KTN::Utility::PlacedFile> path = ResolvePath(name, m_root->GetDataDirectory());
    if (!path) {
        SystemMessage::PostInvalidPath(name, SystemMessage::Action::None);
        return 0;
    }
    // Widened to 64 bits before multiplying, so the product is not cut to 32 bits. A display of
    // 800 x 480 asks for 384000 * 8 = 3072000 bytes of free disk space.
    const std::uint64_t size =
        std::uint64_t{m_root->GetDisplayWidth()} * m_root->GetDisplayHeight() * kSnapshotBytesPerPixel;
    const std::string shown = path->Shown();
    // The slash is kept: `a/b.bmp` gives `a/`. Without a slash find_last_of returns npos, npos + 1
    // wraps to 0, and the empty folder is checked as the current one.
    const std::string folder = shown.substr(0, shown.find_last_of('/') + 1);
    if (!KTN::Utility::CheckFreeDiskSpace(folder.empty() ? std::string(".") : folder, size)) {
        return 0;
    }
    // Half the disk figure plus a fixed reserve: for 800 x 480 that is 1536000 + 524288 = 2060288
    // bytes.
    if (KTN::Utility::GetAvailableMemory() < size / 2 + kSnapshotMemoryReserve) {
        SystemMessage::PostError("Cannot create snapshot: Not enough memory available", SystemMessage::Action::None);
        return 0;
    }
    Rnd::Renderer::SaveScreenshot24(*path);
    return 1;
}

} // namespace SF
