#pragma once
// Reads one screen file as the screen manager does, with the object readers of a test, so that a
// suite meets its objects as the runtime makes them.

#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/os/DeviceConfig.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace TestSupport {

// Writes the screen to `path` and reads it back; null when the reader made no container.
inline std::unique_ptr<ScreenContainerAbs> ReadScreenFile(const ProjectWriter::ScreenFile& screen, const std::string& path,
                                                          const ObjectReaderTable& readers,
                                                          const ObjectReadEnvironment& environment)
{
    ProjectWriter::WriteFileBytes(path, screen.Build());
    // The stream takes the path as it is, with no device root before it.
    Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
    ProjectStream stream;
    const bool opened = stream.Open(path);
    Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    EXPECT_TRUE(opened);
    if (!opened) {
        return nullptr;
    }
    ScreenObjectFactory objects(readers, environment);
    ScreenDeserializer reader(objects, ScreenReadContext{}, nullptr, 3, ScreenDeserializer::kAnyKind);
    EXPECT_TRUE(reader.Read(stream));
    return reader.TakeContainer();
}

} // namespace TestSupport
