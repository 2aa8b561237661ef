/*
 * Turns a screen file into a screen control, in one go or one step per call. Begin opens the file
 * and builds the chain of stream, factory and reader; the reader is then driven to its last
 * record, and Finish hands the screen over or Fail reports the file. Both end in Close, which
 * leaves the loader idle. m_loadingId ties the calls together: as long as it equals the screen
 * asked for, the next call carries on where the last one stopped.
 */
#include "screens/ScreenLoader.h"

#include "objects/containers/SubscribedControl.h"
#include "project/ProjectRoot.h"
#include "project/ScreenFileOpen.h"
#include "screens/ScreenProjectAbs.h"
#include "shell/ScreenFileLayout.h"
#include "utility/Logging.h"
#include "utility/SystemMessagePosters.h"

namespace {

// The timing probe of one load, "[MTSTART]: ScreenLoad_<how>_<id>_<file name>" and its
// "[MTSTOP]: " twin, in the "Screen" category at level "Test".
void LogLoadProbe(const char* edge, const char* how, std::uint16_t screenId, const std::string& path)
{
    if (!IsLogLineEnabled(lq::Logger::Log::Test, "Screen")) {
        return;
    }
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // file name. Only the last extension is cut: "a/Pump.v2.dat" is logged as "Pump.v2".
    const std::string file = path.substr(path.find_last_of('/') + 1);
    const std::string::size_type dot = file.find_last_of('.');
    LogLine(lq::Logger::Log::Test, "Screen") << edge << "ScreenLoad_" << how << "_" << screenId << "_"
                                             << (dot == std::string::npos ? file : file.substr(0, dot)) << "\n";
}

} // namespace

ScreenLoader::ScreenLoader(ScreenProjectAbs& project, const ObjectReaderTable& readers)
    : m_project(project), m_readers(readers)
{
}

ScreenLoader::~ScreenLoader()
{
    Close();
}

bool ScreenLoader::Begin(std::uint16_t screenId, const std::string& path)
{
    Close();
    m_path = path;
    if (!OpenScreenFile(m_project.GetProjectRoot(), m_path, m_stream)) {
        SystemMessage::PostFileNotReadable(m_path, SystemMessage::Action::None);
        m_stream.Close();
        return false;
    }
    m_context = m_project.MakeReadContext();
    ObjectReadEnvironment environment = m_project.MakeReadEnvironment();
    environment.texts = &m_context;
    environment.screenId = screenId;
    // Runs after the fields above are set, so the callback sees them and can replace them.
    if (m_completeEnvironment) {
        m_completeEnvironment(environment);
    }
    m_factory = std::make_unique<ScreenObjectFactory>(m_readers, environment);
    m_reader = std::make_unique<ScreenDeserializer>(*m_factory, m_context, nullptr, screenId,
                                                    ScreenHeaderLayout::kMainScreen);
    // Set last, so a file that did not open leaves -1 and the next DoLoadScreen tries it again.
    m_loadingId = screenId;
    return true;
}

std::unique_ptr<SubscribedControl> ScreenLoader::Finish()
{
    std::unique_ptr<ScreenContainerAbs> container = m_reader->TakeContainer();
    auto* screen = dynamic_cast<SubscribedControl*>(container.get());
    if (screen == nullptr) {
        Fail();
        return nullptr;
    }
    // Ownership passes only after the cast has succeeded; until here the container pointer deletes
    // an object of another kind.
    container.release();
    Close();
    return std::unique_ptr<SubscribedControl>(screen);
}

void ScreenLoader::Fail()
{
    // A damaged file was reported by the reader; a screen of another kind or an unknown record
    // type is reported here.
    if (m_reader == nullptr || !m_reader->Damaged()) {
        SystemMessage::PostFileNotReadable(m_path, SystemMessage::Action::None);
    }
    // Comes last, because Damaged has to be asked while the reader still exists.
    Close();
}

void ScreenLoader::Close()
{
    // The reader was made on the factory, so it goes first.
    m_reader.reset();
    m_factory.reset();
    m_stream.Close();
    m_loadingId = -1;
}

std::unique_ptr<SubscribedControl> ScreenLoader::ForceLoadScreenNow(std::uint16_t screenId)
{
    // The rest of a background load of this screen is its own probe's.
    const bool fresh = m_loadingId != screenId;
    if (fresh) {
        LogLoadProbe("[MTSTART]: ", "ForceLoadScreenNow", screenId, m_project.GetScreenFilePath(screenId));
        if (!Begin(screenId, m_project.GetScreenFilePath(screenId))) {
            return nullptr;
        }
    }
    if (!m_reader->Read(m_stream)) {
        Fail();
        return nullptr;
    }
    const std::string path = m_path;
    std::unique_ptr<SubscribedControl> screen = Finish();
    if (fresh && screen) {
        LogLoadProbe("[MTSTOP]: ", "ForceLoadScreenNow", screenId, path);
    }
    return screen;
}

std::unique_ptr<SubscribedControl> ScreenLoader::LoadFileNow(std::uint16_t screenId, const std::string& path)
{
    if (!Begin(screenId, path)) {
        return nullptr;
    }
    if (!m_reader->Read(m_stream)) {
        Fail();
        return nullptr;
    }
    return Finish();
}

std::unique_ptr<SubscribedControl> ScreenLoader::DoLoadScreen(std::uint16_t screenId)
{
    if (m_loadingId != screenId) {
        LogLoadProbe("[MTSTART]: ", "DoLoadScreen", screenId, m_project.GetScreenFilePath(screenId));
        if (!Begin(screenId, m_project.GetScreenFilePath(screenId))) {
            return nullptr;
        }
    }
    if (!m_reader->ReadStep(m_stream)) {
        Fail();
        return nullptr;
    }
    // Null here means that more records are to come; after a failure it is null too, but IsLoading
    // is false then.
    if (m_reader->RecordsLeft() != 0) {
        return nullptr;
    }
    const std::string path = m_path;
    std::unique_ptr<SubscribedControl> screen = Finish();
    if (screen) {
        // A load that fails, is closed early or is finished by ForceLoadScreenNow leaves its start
        // mark without this twin.
        LogLoadProbe("[MTSTOP]: ", "DoLoadScreen", screenId, path);
    }
    return screen;
}
