#pragma once
// The size limit of the kit's decoded pictures. While the cache exists and the resource manager
// uses it, a picture whose last reference was freed stays decoded (least recently used first out)
// as long as all decoded pictures fit into the size; without it, freed pictures are dropped at
// once. Pictures still referenced are never dropped, even above the size.

#include <cstddef>

class CGUIImageCache {
public:
    // Creates the cache with the size when none exists; an existing cache stays as it is.
    static CGUIImageCache& Create(size_t sizeBytes);
    static bool Exists();
    static CGUIImageCache* GetInstance();
    static void Delete();

    size_t GetSize() const { return m_size; }
    // Bytes of all decoded pictures (referenced or not).
    size_t GetUse() const;
    // A smaller size first frees unreferenced pictures down to it; when that is not enough the
    // size stays as it was and the answer is false.
    bool SetSize(size_t sizeBytes);

private:
    explicit CGUIImageCache(size_t size) : m_size(size) {}

    size_t m_size;
};
