/*
 * Owns one dlopen handle: the constructor loads, the destructor closes, and after a failed load
 * the null handle makes function lookups return null.
 */
#include "utility/SharedLibrary.h"

#include <dlfcn.h>

namespace KTN::Utility {

SharedLibrary::SharedLibrary(const std::string& path) : m_path(path) {
    if (path.empty()) {
        return;
    }
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
    // and not a later call.
    m_module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_module == nullptr) {
        const char* error = ::dlerror();
        m_loadError = error != nullptr ? error : "cannot be loaded";
    }
}

SharedLibrary SharedLibrary::LoadFromCString(const char* path) {
    return SharedLibrary(path != nullptr ? std::string(path) : std::string());
}

SharedLibrary::~SharedLibrary() {
    if (m_module != nullptr) {
        ::dlclose(m_module);
    }
}

void* SharedLibrary::GetFunction(const char* name) const {
    if (m_module == nullptr || name == nullptr || *name == '\0') {
        return nullptr;
    }
    return ::dlsym(m_module, name);
}

} // namespace KTN::Utility
