#pragma once
// Built-in resource files: data that is part of the program (the default font and control
// pictures), found by file name before the disk is asked. A registered path without a folder
// is looked up here first; a path with a folder is read from disk and falls back to a built-in
// resource of the same file name.

#include "platform/kit/ResourceBytes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CGUIResourceFileHandler {
public:
    using Data = std::shared_ptr<const ResourceBytes>;
    // Bytes in memory, or a mapped file.
    struct ResourceFile {
        ResourceFile(std::string fileName, std::vector<uint8_t> bytes) : name(std::move(fileName)), data(std::move(bytes)) {}
        ResourceFile(std::string fileName, Data mappedFile) : name(std::move(fileName)), mapped(std::move(mappedFile)) {}

        std::string name;
        std::vector<uint8_t> data;
        Data mapped;
    };

    static CGUIResourceFileHandler& GetInstance();

    // Replaces the built-in set.
    void SetResourceData(std::vector<ResourceFile> files);
    void Clear();
    // Built-in data of the file name (case-sensitive), or null.
    Data FindBuiltIn(std::string_view fileName) const;
    // The data for a registered path by the rule above; null with a reason when there is none.
    Data Read(const std::string& path, std::string& reason) const;

    // Largest file the kit reads.
    static constexpr size_t kMaxFileBytes = 256u << 20;

private:
    CGUIResourceFileHandler() = default;
    static Data ReadFromDisk(const std::string& path, std::string& reason);

    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, Data>> m_files;
};
