// "comm.ini", the communication configuration in "appl/": opened and checked as the project
// read does, then per section the parameters, the PLC clock row, the creator with its creation
// bag and address conversions, and the communication itself created from the bag and destroyed.

#include "communication/CommunicationIdentifiers.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "platform/lq/Manager.h"
#include "platform/lq/ZeduVadidar.h"

namespace {

// Addresses of each form the project's tag records hand over.
const TBX::NumericTagAddress kNumericAddresses[] = {
    {0, 0, -1, 0, 0, "", "Word"},     {0, 0, 3, 5, 1, "M", "Bit"},       {4, -1, -1, 100, 0, "", "Holding"},
    {0, 2, -1, 0, 6, "HR:7.3", ""},   {1, 0, 0, 65535, 7, "DI:3", ""},    {3, -1, 15, 2, 0, "IR:5", ""},
    {-1, -1, -1, 0, 255, "CO:", ""},  {5, 300, 99, 1, 0, "XX", ""},
};

void UseSection(TBX::ZeduVadidar& config, unsigned index, lq::detail::Manager& manager)
{
    const TBX::ConfigFile::CommParameters parameters = config.GetParameters(index);
    config.GetDateTimeCreator(index);
    config.GetCommTypeID(index);
    for (const char* key : {"LifeTimeCycle", "StartupErrorDisableTime"}) {
        try {
            ParseUInt16(parameters.Get(key));
            ParseSecondsSetting(parameters.Get(key));
        } catch (const TBX::BadConversion&) {
        }
    }
    std::shared_ptr<TBX::CreatorAbs> creator;
    try {
        creator = config.GetCreator(index);
    } catch (const TBX::Exception&) {
        return;
    }
    creator->SetProjectWord16(7);
    creator->SetDataDirectory("data");
    creator->SetProjectDirectory("project");
    for (const TBX::NumericTagAddress& address : kNumericAddresses) {
        creator->ConvertAddress(address);
    }
    creator->ConvertAddress(TBX::VpjPlcAddressSymbolic("Line", "", "Tank", "", TBX::Validated<int>(3)));
    creator->ConvertAddress(TBX::VpjPlcAddressSymbolic("A", TBX::Validated<int>()));
    std::shared_ptr<lq::Utility::CommunicationProperties> properties;
    try {
        properties = creator->CreateProperties(parameters);
    } catch (const TBX::Exception&) {
        return;
    }
    if (properties) {
        manager.CreateCommunication(*properties);
        manager.GetLastErrorMessage(true);
    }
}

} // namespace

HMI_FUZZ_TARGET(comm_ini)
{
    const std::string path = Fuzz::WriteScratchFile("commini/appl/comm.ini", data, size);
    TBX::ZeduVadidar config;
    try {
        config.Open(path);
    } catch (const TBX::Exception&) {
        // The project load fails with this text.
        return;
    }
    lq::detail::Manager manager;
    // Every section index; a file names at most 255 of them.
    for (unsigned index = 0; index < 255; ++index) {
        if (!config.GetParameters(index).Values().empty()) {
            UseSection(config, index, manager);
        }
    }
    manager.DestroyAll();
}
