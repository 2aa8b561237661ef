/*
 * Ties the end of the shared GUI call queue to this module's destruction.
 */
#include "project/CoreModule.h"

#include "utility/GuiCallQueue.h"

namespace KTN::Core {

Module::~Module()
{
    GuiCallQueue::Instance().Destroy();
}

} // namespace KTN::Core
