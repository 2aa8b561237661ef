#pragma once
// A dynamically loaded library, owned: loaded when made, freed when destroyed. A library that
// could not be loaded leaves the object empty; callers test IsLoaded.

#include <string>

namespace KTN::Utility {

class SharedLibrary {
public:
    // An empty path loads nothing.
    explicit SharedLibrary(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    static SharedLibrary LoadFromCString(const char* path);

    bool IsLoaded() const { return m_module != nullptr; }
    const std::string& GetPath() const { return m_path; }
    // Why the last load failed (the loader's text); empty after a load.
    const std::string& GetLoadError() const { return m_loadError; }

    // The address of an exported function by its exact name; null for a missing or empty name
    // or when nothing is loaded.
    void* GetFunction(const char* name) const;
    void* GetFunctionByString(const std::string& name) const { return GetFunction(name.c_str()); }

private:
    std::string m_path;
    void* m_module = nullptr;
    std::string m_loadError;
};

} // namespace KTN::Utility
