/*
 * Opens plug-in shared objects on demand and looks up entry addresses in them. PluginEntry holds a
 * record per file name in a map behind a mutex, and Load fills that record at the first request.
 * Later requests reuse the stored handle or the stored error, so a failed load is not tried again.
 */
#include "utility/PluginModule.h"

#include "utility/SystemMessagePosters.h"

#include "platform/os/InstallLayout.h"

#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>

namespace KTN::Utility {

namespace {

struct LoadedModule {
    void* handle = nullptr;
    std::string error;
    // Set with the first failure posted for the module and shared by all its entries: after a post
    // about a missing "a", a missing "b" just returns null.
    bool reported = false;
};

// A file found in the module folder settles the result: if dlopen rejects it, that error is
// returned and the search path is not tried.
LoadedModule Load(const std::string& file)
{
    LoadedModule module;
    const std::filesystem::path folder = Os::ModuleFolder();
    if (!folder.empty()) {
        const std::filesystem::path beside = folder / file;
        std::error_code error;
        if (std::filesystem::exists(beside, error)) {
            module.handle = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module.handle == nullptr) {
                // dlerror clears its message when read, so it is called once and kept.
                const char* reason = ::dlerror();
                module.error = reason != nullptr ? reason : "cannot be loaded";
            }
            return module;
        }
    }
    module.handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.handle == nullptr) {
        const char* reason = ::dlerror();
        module.error = reason != nullptr ? reason : file + " cannot be loaded";
    }
    return module;
}

} // namespace

void* PluginEntry(const std::string& file, const char* entry, const std::string& function)
{
    static std::mutex mutex;
    static std::map<std::string, LoadedModule> modules;
    std::string failure;
    {
        const std::lock_guard lock(mutex);
        auto found = modules.find(file);
        if (found == modules.end()) {
            found = modules.emplace(file, Load(file)).first;
        }
        LoadedModule& module = found->second;
        if (module.handle != nullptr) {
            if (void* address = ::dlsym(module.handle, entry)) {
                return address;
            }
            if (module.error.empty()) {
                module.error = file + " has no entry " + entry;
            }
        }
        if (module.reported) {
            return nullptr;
        }
        module.reported = true;
        failure = module.error;
    }
    // Posted outside the lock: an observer may well use another plug-in.
    SystemMessage::PostFunctionFailed(function, "plug-in module " + file + " not available: " + failure,
                                      SystemMessage::Action::None);
    return nullptr;
}

} // namespace KTN::Utility
