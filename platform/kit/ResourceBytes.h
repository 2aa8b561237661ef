#pragma once
// The bytes of one resource file: held in memory, or a read-only mapping of a file whose pages
// the kernel brings in as they are read. A font of most of a megabyte, of which a screen reads a
// few tables and glyphs, is mapped instead of copied: the copy faulted in every page of it at
// start-up.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ResourceBytes {
public:
    explicit ResourceBytes(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    ~ResourceBytes();
    ResourceBytes(const ResourceBytes&) = delete;
    ResourceBytes& operator=(const ResourceBytes&) = delete;

    // A mapping of the whole file; null with a reason when it cannot be opened or mapped or is
    // empty. Meant for files that are replaced, not rewritten in place (installed fonts): a file
    // cut short under a mapping would fault its reader.
    static std::shared_ptr<const ResourceBytes> MapFile(const std::string& path, std::string& reason);

    const uint8_t* data() const { return m_mapped != nullptr ? m_mapped : m_bytes.data(); }
    std::size_t size() const { return m_mapped != nullptr ? m_mappedSize : m_bytes.size(); }
    bool empty() const { return size() == 0; }

private:
    ResourceBytes(const uint8_t* mapped, std::size_t size) : m_mapped(mapped), m_mappedSize(size) {}

    std::vector<uint8_t> m_bytes;
    const uint8_t* m_mapped = nullptr;
    std::size_t m_mappedSize = 0;
};
