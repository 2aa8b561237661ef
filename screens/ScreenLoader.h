#pragma once
// Reads main screens from their files through the screen object factory: at once (the foreground
// path of a change) or one object record per call (the background path, between GUI-loop steps).
// One background load at a time; a foreground request for the screen being loaded in the
// background finishes that load instead of reading the file again. A file that cannot be opened
// or read is reported as not readable with its path and gives no screen. GUI thread only.

#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ScreenProjectAbs;
class SubscribedControl;

class ScreenLoader {
public:
    ScreenLoader(ScreenProjectAbs& project, const ObjectReaderTable& readers);
    ~ScreenLoader();
    ScreenLoader(const ScreenLoader&) = delete;
    ScreenLoader& operator=(const ScreenLoader&) = delete;

    // The whole screen; null after a report.
    std::unique_ptr<SubscribedControl> ForceLoadScreenNow(std::uint16_t screenId);
    // One slice of the background load of screenId (the header first, then one record); the
    // screen once its last record was read, else null (also after a failure, which is reported).
    std::unique_ptr<SubscribedControl> DoLoadScreen(std::uint16_t screenId);
    // The whole screen read from another file of the screen (a page of a report screen); null
    // after a report.
    std::unique_ptr<SubscribedControl> LoadFileNow(std::uint16_t screenId, const std::string& path);
    // Ends a background load; its half-read screen is deleted.
    void Close();

    bool IsLoading() const { return m_reader != nullptr; }
    // -1 when idle.
    std::int32_t GetLoadingId() const { return m_loadingId; }

    // Adds what the screen manager gives every screen's objects (itself, its registries).
    void SetEnvironmentCompletion(std::function<void(ObjectReadEnvironment&)> complete)
    {
        m_completeEnvironment = std::move(complete);
    }

private:
    bool Begin(std::uint16_t screenId, const std::string& path);
    std::unique_ptr<SubscribedControl> Finish();
    void Fail();

    ScreenProjectAbs& m_project;
    const ObjectReaderTable& m_readers;
    // Referred to by the factory's environment while a screen is read.
    ScreenReadContext m_context;
    ProjectStream m_stream;
    std::unique_ptr<ScreenObjectFactory> m_factory;
    std::unique_ptr<ScreenDeserializer> m_reader;
    std::string m_path;
    std::function<void(ObjectReadEnvironment&)> m_completeEnvironment;
    std::int32_t m_loadingId = -1;
};
