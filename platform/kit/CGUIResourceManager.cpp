/*
 * Maps numeric ids to pictures and fonts and loads their data on first use. Registering stores
 * only the path and settings; a request reads the file, decodes it if it is a picture, and counts
 * a reference. Pictures without references may stay decoded, and are dropped least recently used
 * first when the total exceeds the image cache's size. That total, m_decodedBytes, is right only
 * while picture data changes through SetData. Fonts keep their raw file bytes and take no part in
 * the trimming.
 */
#include "platform/kit/CGUIResourceManager.h"

#include "platform/kit/KitLog.h"
#include "platform/kit/image/CGUIImageCache.h"
#include "platform/kit/image/CGUIImageData.h"
#include "platform/kit/image/KitImageDecoder.h"

#include <algorithm>
#include <vector>

CGUIResourceManager& CGUIResourceManager::GetInstance() {
    static CGUIResourceManager instance;
    return instance;
}

ImageResource_t CGUIResourceManager::RegisterImage(const std::string& path, int32_t option) {
    if (path.empty()) {
        return 0;
    }
    for (auto& [id, entry] : m_images) {
        // Automatic ids start at 100, so a path registered under a lower fixed id is not reused
        // here and gets a second id.
        if (id >= 100 && entry.path == path) {
            entry.option = option;
            return id;
        }
    }
    const ImageResource_t id = m_nextImageId++;
    ImageEntry entry;
    entry.path = path;
    entry.option = option;
    m_images.emplace(id, std::move(entry));
    return id;
}

bool CGUIResourceManager::RegisterImageWithId(ImageResource_t id, const std::string& path, int32_t option) {
    if (id == 0) {
        return false;
    }
    ImageEntry& entry = m_images[id];
    // Data decoded from another path must not be served under the new one. A new entry has an
    // empty path and no data, so this does nothing for it.
    if (entry.path != path) {
        SetData(entry, nullptr);
    }
    entry.path = path;
    entry.option = option;
    // Keeps automatic ids clear of fixed ones: after registering 250 the next automatic id is 251.
    if (id >= m_nextImageId) {
        m_nextImageId = id + 1;
    }
    return true;
}

bool CGUIResourceManager::IsImageRegistered(ImageResource_t id) const { return m_images.count(id) > 0; }

// The old size is subtracted before the pointer is replaced and the new one added after; a null
// pointer just drops the data.
void CGUIResourceManager::SetData(ImageEntry& entry, std::shared_ptr<CGUIImageData> data) {
    if (entry.data) {
        m_decodedBytes -= entry.data->GetByteSize();
    }
    entry.data = std::move(data);
    if (entry.data) {
        m_decodedBytes += entry.data->GetByteSize();
    }
}

bool CGUIResourceManager::Load(ImageEntry& entry) {
    std::string reason;
    CGUIResourceFileHandler::Data bytes = CGUIResourceFileHandler::GetInstance().Read(entry.path, reason);
    if (!bytes) {
        KitLog::Write("CGUIResourceManager: the picture \"" + entry.path + "\" cannot be read (" + reason + ").\n");
        return false;
    }
    try {
        // Decoding finishes before SetData is entered, so a picture that fails to decode leaves
        // the entry and the byte total unchanged.
        SetData(entry, std::make_shared<CGUIImageData>(KitImageDecoder::Decode(bytes->data(), bytes->size())));
    } catch (const KitImageError& error) {
        KitLog::Write("CGUIResourceManager: the picture \"" + entry.path + "\" cannot be shown: " + error.what() + "\n");
        return false;
    } catch (const std::bad_alloc&) {
        KitLog::Write("CGUIResourceManager: not enough memory for the picture \"" + entry.path + "\".\n");
        return false;
    }
    return true;
}

bool CGUIResourceManager::RequestImageResource(ImageResource_t id) {
    auto it = m_images.find(id);
    if (it == m_images.end()) {
        return false;
    }
    ImageEntry& entry = it->second;
    // A failed load returns before the count rises, so a caller that got false has no reference to
    // free.
    if (!entry.data && !Load(entry)) {
        return false;
    }
    // Counted before KeepWithinCache, which could otherwise drop the picture just loaded as an
    // unused one.
    ++entry.references;
    entry.lastUse = ++m_useCounter;
    KeepWithinCache();
    return true;
}

void CGUIResourceManager::FreeImageResource(ImageResource_t id) {
    auto it = m_images.find(id);
    // Surplus frees are ignored, so the count cannot go below zero.
    if (it == m_images.end() || it->second.references == 0) {
        return;
    }
    ImageEntry& entry = it->second;
    --entry.references;
    entry.lastUse = ++m_useCounter;
    if (entry.references == 0) {
        // A picture outlives its last reference only if caching is on, its option is not 0 and an
        // image cache exists.
        const bool keep = m_useCache && entry.option != 0 && CGUIImageCache::Exists();
        if (!keep) {
            SetData(entry, nullptr);
        }
        KeepWithinCache();
    }
}

int32_t CGUIResourceManager::GetImageReferences(ImageResource_t id) const {
    auto it = m_images.find(id);
    return it == m_images.end() ? 0 : it->second.references;
}

// Never loads: a registered picture that was not requested gives null. The pointer is not owning
// and holds only until the entry's data is dropped or replaced.
const CGUIImageData* CGUIResourceManager::GetImage(ImageResource_t id) const {
    if (id == 0) {
        return nullptr;
    }
    auto it = m_images.find(id);
    return it == m_images.end() ? nullptr : it->second.data.get();
}

const std::string* CGUIResourceManager::GetImagePath(ImageResource_t id) const {
    auto it = m_images.find(id);
    return it == m_images.end() ? nullptr : &it->second.path;
}

void CGUIResourceManager::DropImageData(ImageResource_t id) {
    auto it = m_images.find(id);
    if (it != m_images.end()) {
        SetData(it->second, nullptr);
        if (it->second.references > 0) {
            // Still shown: read the new file at once so that the next frame shows it.
            Load(it->second);
        }
    }
}

void CGUIResourceManager::ReloadImageCache() {
    for (auto& [id, entry] : m_images) {
        SetData(entry, nullptr);
        // Pictures nobody holds stay undecoded until the next request.
        if (entry.references > 0) {
            Load(entry);
        }
    }
}

// A limit of 0 drops every unreferenced picture; those in use stay.
void CGUIResourceManager::FlushCaches() { TrimImages(0); }

void CGUIResourceManager::SetUseImageCache(bool use) {
    m_useCache = use;
    if (!use) {
        TrimImages(0);
    }
}

// Adds no reference, so an unused picture can be trimmed again at once if those in use already
// fill the cache.
void CGUIResourceManager::InstallDecodedImage(ImageResource_t id, std::shared_ptr<CGUIImageData> data) {
    auto it = m_images.find(id);
    if (it == m_images.end() || !data) {
        return;
    }
    SetData(it->second, std::move(data));
    it->second.lastUse = ++m_useCounter;
    KeepWithinCache();
}

// Pictures in use are never dropped, so the returned total can exceed the limit. With 14 MB held,
// a limit of 10 MB and unused pictures of 3, 2 and 4 MB, oldest first, the total goes 14, 11, 9
// and the 4 MB picture stays.
size_t CGUIResourceManager::TrimImages(size_t limitBytes) {
    if (m_decodedBytes <= limitBytes) {
        return m_decodedBytes;
    }
    // Pointers into the map stay good because trimming clears data but erases no entry.
    std::vector<ImageEntry*> candidates;
    for (auto& [id, entry] : m_images) {
        if (entry.data && entry.references == 0) {
            candidates.push_back(&entry);
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const ImageEntry* a, const ImageEntry* b) { return a->lastUse < b->lastUse; });
    for (ImageEntry* entry : candidates) {
        if (m_decodedBytes <= limitBytes) {
            break;
        }
        SetData(*entry, nullptr);
    }
    return m_decodedBytes;
}

void CGUIResourceManager::KeepWithinCache() {
    // Without an image cache there is no limit, and nothing is trimmed here.
    if (const CGUIImageCache* cache = CGUIImageCache::GetInstance()) {
        TrimImages(cache->GetSize());
    }
}

FontResource_t CGUIResourceManager::RegisterFont(const std::string& path, int32_t size, uint32_t style) {
    for (const auto& [id, entry] : m_fonts) {
        // Size and style are part of the match, so one font file used at two sizes has two ids,
        // each with its own data.
        if (id >= 100 && entry.path == path && entry.size == size && entry.style == style) {
            return id;
        }
    }
    const FontResource_t id = m_nextFontId++;
    FontEntry entry;
    entry.path = path;
    entry.size = size;
    entry.style = style;
    m_fonts.emplace(id, std::move(entry));
    return id;
}

bool CGUIResourceManager::RegisterFontWithId(FontResource_t id, const std::string& path, int32_t size, uint32_t style) {
    if (id == 0) {
        return false;
    }
    FontEntry& entry = m_fonts[id];
    // A new size or style alone keeps the bytes, since they depend only on the path.
    if (entry.path != path) {
        entry.data.reset();
    }
    entry.path = path;
    entry.size = size;
    entry.style = style;
    return true;
}

const CGUIResourceManager::FontEntry* CGUIResourceManager::GetFont(FontResource_t id) {
    auto it = m_fonts.find(id);
    if (it == m_fonts.end()) {
        return nullptr;
    }
    FontEntry& entry = it->second;
    // After a failed read the data stays null, so the next call tries the file again.
    if (!entry.data) {
        std::string reason;
        entry.data = CGUIResourceFileHandler::GetInstance().Read(entry.path, reason);
        if (!entry.data) {
            KitLog::Write("CGUIResourceManager: the font \"" + entry.path + "\" cannot be read (" + reason + ").\n");
            return nullptr;
        }
    }
    return &entry;
}

bool CGUIResourceManager::RequestFontResource(FontResource_t id) {
    if (GetFont(id) == nullptr) {
        return false;
    }
    // GetFont has just found the id, so the index operator cannot create an entry.
    ++m_fonts[id].references;
    return true;
}

void CGUIResourceManager::FreeFontResource(FontResource_t id) {
    auto it = m_fonts.find(id);
    if (it != m_fonts.end() && it->second.references > 0) {
        // Only the count changes; the font's bytes stay loaded for the next request.
        --it->second.references;
    }
}

int32_t CGUIResourceManager::GetFontSize(FontResource_t id) const {
    auto it = m_fonts.find(id);
    return it == m_fonts.end() ? 0 : it->second.size;
}

// Forgets registrations as well as data, whatever the reference counts, so earlier ids are unknown
// until registered again. The byte total is zeroed by hand because clearing the map bypasses
// SetData.
void CGUIResourceManager::Reset() {
    m_images.clear();
    m_fonts.clear();
    m_decodedBytes = 0;
    m_nextImageId = 100;
    m_nextFontId = 100;
    m_useCache = true;
}
