/*
 * Runs the shared process entry with a creator for this runtime's module factory.
 */
#include "factory/FactoryVRN.h"
#include "application/ProcessEntry.h"

int main(int argc, char** argv)
{
    return KTN::Core::ProcessMain(argc, argv, [](uint32_t rtMode) { return Factory::VRN::Create(rtMode); });
}
