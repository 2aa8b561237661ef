#pragma once
// A configuration over the scratch folder whose AppState store keeps what it would write in
// memory: the fuzz targets of "vrn.ini" and "AppState" read through the runtime's own
// Configuration, without a file written per input.

#include "shell/Configuration.h"

#include <memory>
#include <string>

namespace Fuzz {

class AppStateInMemory final : public AppStateStore {
public:
    ~AppStateInMemory() override = default;
    const std::string& Written() const { return m_written; }

protected:
    bool Write() override
    {
        m_written = TreeAsIniText();
        return true;
    }

private:
    std::string m_written;
};

// The project folder "<scratch>/<name>/" with "appl/" and "data/" below it.
ConfigurationSource ScratchProject(const std::string& name);

// Every getter of the configuration, as the runtime's modules ask them.
void AskEverySetting(const Configuration& configuration);

} // namespace Fuzz
