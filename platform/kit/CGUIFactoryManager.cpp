/*
 * Keeps a single instance in a file-local unique pointer; references from CreateInstance become
 * invalid at DeleteInstance, after which GetInstance returns null.
 */
#include "platform/kit/CGUIFactoryManager.h"

#include <memory>

namespace {
std::unique_ptr<CGUIFactoryManager> g_instance;
}

CGUIFactoryManager& CGUIFactoryManager::CreateInstance() {
    if (!g_instance) {
        g_instance.reset(new CGUIFactoryManager());
    }
    return *g_instance;
}

void CGUIFactoryManager::DeleteInstance() { g_instance.reset(); }

CGUIFactoryManager* CGUIFactoryManager::GetInstance() { return g_instance.get(); }
