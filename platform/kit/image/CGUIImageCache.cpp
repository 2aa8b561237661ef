/*
 * Holds the byte limit for decoded pictures, while the pictures and the trimming belong to
 * CGUIResourceManager. The single instance lives in g_cache from Create to Delete.
 */
#include "platform/kit/image/CGUIImageCache.h"

#include "platform/kit/CGUIResourceManager.h"

#include <memory>

namespace {
std::unique_ptr<CGUIImageCache> g_cache;
}

CGUIImageCache& CGUIImageCache::Create(size_t sizeBytes) {
    if (!g_cache) {
        g_cache.reset(new CGUIImageCache(sizeBytes));
        CGUIResourceManager::GetInstance().TrimImages(sizeBytes);
    }
    return *g_cache;
}

bool CGUIImageCache::Exists() { return g_cache != nullptr; }

// Null before Create and after Delete; a pointer kept across Delete dangles.
CGUIImageCache* CGUIImageCache::GetInstance() { return g_cache.get(); }

void CGUIImageCache::Delete() {
    g_cache.reset();
    // Without a cache, pictures nobody references are not kept.
    CGUIResourceManager::GetInstance().TrimImages(0);
}

size_t CGUIImageCache::GetUse() const { return CGUIResourceManager::GetInstance().GetDecodedImageBytes(); }

bool CGUIImageCache::SetSize(size_t sizeBytes) {
    if (sizeBytes < m_size) {
        const size_t reached = CGUIResourceManager::GetInstance().TrimImages(sizeBytes);
        // If 150 bytes remain for a limit of 100, m_size stays, but pictures already trimmed are
        // not brought back.
        if (reached > sizeBytes) {
            return false;
        }
    }
    m_size = sizeBytes;
    return true;
}
