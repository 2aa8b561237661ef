/*
 * Serves file contents as shared, read-only bytes, from a built-in table or from disk. Read picks
 * the order of the two by whether the path has a folder. The mutex guards only the table; disk
 * reads run without it.
 */
#include "platform/kit/CGUIResourceFileHandler.h"

#include "platform/kit/CGUIFileSysWrap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

CGUIResourceFileHandler& CGUIResourceFileHandler::GetInstance() {
    static CGUIResourceFileHandler instance;
    return instance;
}

void CGUIResourceFileHandler::SetResourceData(std::vector<ResourceFile> files) {
    std::vector<std::pair<std::string, Data>> converted;
    converted.reserve(files.size());
    for (ResourceFile& file : files) {
        // A mapped file is shared as it is; otherwise the bytes are moved into a new shared block,
        // without a copy.
        Data data = file.mapped ? std::move(file.mapped) : std::make_shared<const ResourceBytes>(std::move(file.data));
        converted.emplace_back(std::move(file.name), std::move(data));
    }
    // The lock is taken only after the conversion, so lookups on other threads wait just for the
    // swap.
    std::lock_guard lock(m_mutex);
    m_files = std::move(converted);
}

void CGUIResourceFileHandler::Clear() {
    std::lock_guard lock(m_mutex);
    m_files.clear();
}

// The returned pointer shares ownership, so the bytes outlive a later Clear or SetResourceData.
// With duplicate names the first one wins.
CGUIResourceFileHandler::Data CGUIResourceFileHandler::FindBuiltIn(std::string_view fileName) const {
    std::lock_guard lock(m_mutex);
    for (const auto& [name, data] : m_files) {
        if (name == fileName) {
            return data;
        }
    }
    return nullptr;
}

CGUIResourceFileHandler::Data CGUIResourceFileHandler::Read(const std::string& path, std::string& reason) const {
    const std::string fileName = CGUIFileSysWrap::GetFileName(path);
    const bool bare = CGUIFileSysWrap::GetPathFolder(path).empty();
    if (bare) {
        if (Data data = FindBuiltIn(fileName)) {
            return data;
        }
    }
    std::string diskReason;
    if (Data data = ReadFromDisk(CGUIFileSysWrap::ToNativePath(path), diskReason)) {
        return data;
    }
    if (!bare) {
        if (Data data = FindBuiltIn(fileName)) {
            return data;
        }
    }
    // Written only when both sources fail, and it gives the disk error.
    reason = diskReason;
    return nullptr;
}

CGUIResourceFileHandler::Data CGUIResourceFileHandler::ReadFromDisk(const std::string& path, std::string& reason) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Checked before appending, so a file of exactly kMaxFileBytes is still accepted.
        if (bytes.size() + got > kMaxFileBytes) {
            std::fclose(file);
            reason = "the file is larger than the kit reads";
            return nullptr;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart and must be asked
    // before fclose. An empty file gives empty data, not null.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        reason = "read error";
        return nullptr;
    }
    return std::make_shared<const ResourceBytes>(std::move(bytes));
}
