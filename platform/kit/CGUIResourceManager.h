#pragma once
// Images and fonts of the kit by id.
//
// Images: a file registered by name gets an id (the same id for the same path again); fixed ids
// (negative, and 1-3) are registered explicitly. Requesting an image decodes it now (if needed)
// and adds a reference; freeing drops the reference, and the decoded picture then stays in the
// image cache while there is room (CGUIImageCache). Id 0 means no image; automatic ids start at
// 100. A picture that cannot be read or decoded is reported once per attempt in the kit log and
// stays unloaded (its width and height answer 0).
//
// Fonts: a file registered with a pixel size and a kit style (0 regular, 1 italic, 2 regular,
// 4 bold) gets an id, the same one for the same (file, size, style); a font can also be
// registered under a given id (-1). GUI thread only.

#include "platform/kit/CGUIResourceFileHandler.h"
#include "platform/kit/gfx/CGfxWrap.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

class CGUIImageData;

class CGUIResourceManager {
public:
    struct FontEntry {
        std::string path;
        int32_t size = 0;
        uint32_t style = 0;
        int32_t references = 0;
        CGUIResourceFileHandler::Data data; // loaded on first request or use
    };

    static CGUIResourceManager& GetInstance();

    // --- images ---
    // option 0 or 1: the image may be kept in the image cache once freed (1, default) or not (0).
    ImageResource_t RegisterImage(const std::string& path, int32_t option = 1);
    // Registers (or re-registers) the file under the id; false for id 0.
    bool RegisterImageWithId(ImageResource_t id, const std::string& path, int32_t option = 1);
    bool IsImageRegistered(ImageResource_t id) const;
    // Loads now (if needed) and adds a reference; false when the picture cannot be loaded.
    bool RequestImageResource(ImageResource_t id);
    void FreeImageResource(ImageResource_t id);
    int32_t GetImageReferences(ImageResource_t id) const;
    // The decoded picture, or null (id 0, unknown, not loaded).
    const CGUIImageData* GetImage(ImageResource_t id) const;
    // Forgets the decoded data of one picture so that its file is read again at the next request
    // (references stay).
    void DropImageData(ImageResource_t id);
    // Reads every referenced picture again and drops the unreferenced ones.
    void ReloadImageCache();
    // Drops every unreferenced decoded picture.
    void FlushCaches();
    // The kit's use of the image cache (on by default).
    void SetUseImageCache(bool use);
    bool IsUsingImageCache() const { return m_useCache; }
    // Installs a picture decoded elsewhere (the background loader) for a registered id.
    void InstallDecodedImage(ImageResource_t id, std::shared_ptr<CGUIImageData> data);
    const std::string* GetImagePath(ImageResource_t id) const;

    // For the image cache: bytes of all decoded pictures, and freeing unreferenced ones (least
    // recently used first) down to a limit; answers the bytes left.
    size_t GetDecodedImageBytes() const { return m_decodedBytes; }
    size_t TrimImages(size_t limitBytes);

    // --- fonts ---
    FontResource_t RegisterFont(const std::string& path, int32_t size, uint32_t style);
    bool RegisterFontWithId(FontResource_t id, const std::string& path, int32_t size, uint32_t style);
    bool RequestFontResource(FontResource_t id);
    void FreeFontResource(FontResource_t id);
    int32_t GetFontSize(FontResource_t id) const;
    // The entry with its data loaded (null for an unknown id or unreadable data).
    const FontEntry* GetFont(FontResource_t id);

    // Forgets everything (tests and shut-down).
    void Reset();

private:
    struct ImageEntry {
        std::string path;
        int32_t option = 1;
        int32_t references = 0;
        std::shared_ptr<CGUIImageData> data;
        uint64_t lastUse = 0;
    };
    CGUIResourceManager() = default;
    bool Load(ImageEntry& entry);
    void SetData(ImageEntry& entry, std::shared_ptr<CGUIImageData> data);
    void KeepWithinCache();

    std::map<ImageResource_t, ImageEntry> m_images;
    std::map<FontResource_t, FontEntry> m_fonts;
    ImageResource_t m_nextImageId = 100;
    FontResource_t m_nextFontId = 100;
    size_t m_decodedBytes = 0;
    uint64_t m_useCounter = 0;
    bool m_useCache = true;
};
