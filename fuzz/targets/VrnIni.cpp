// "vrn.ini", the user settings file in "appl/": read as the project read does, then every
// setting asked.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/targets/ConfigurationFiles.h"
#include "utility/MessageBox.h"

HMI_FUZZ_TARGET(vrn_ini)
{
    static const bool quiet = [] {
        SetMessageBoxFunction([](const std::string&, const std::string&, uint32_t) {});
        return true;
    }();
    (void)quiet;
    static const ConfigurationSource source = Fuzz::ScratchProject("vrnini");
    Configuration configuration(source, std::make_unique<Fuzz::AppStateInMemory>());
    Fuzz::WriteScratchFile("vrnini/appl/vrn.ini", data, size);
    configuration.ReadSettingsFile();
    Fuzz::AskEverySetting(configuration);
}
