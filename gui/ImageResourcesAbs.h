#pragma once
// The kit's image resources as the screen loading hands them out. The GUI runner registers its
// project pictures through them and the screen objects request and free their images through
// them, so that the image cache's suspension reaches every registration. The screen load
// manager implements it; until one is set the kit's resource manager is used directly.
// GUI thread only.

#include <cstdint>
#include <string>

class ImageResourcesAbs {
public:
    virtual ~ImageResourcesAbs() = default;

    // Decodes the picture when needed and takes a reference; false when it cannot be loaded.
    virtual bool RequestImage(int32_t kitImage) = 0;
    // Drops a reference taken by RequestImage.
    virtual void FreeImage(int32_t kitImage) = 0;
    // Registers a picture file whose content may change (it is not kept in the image cache once
    // freed); its kit image id, the same one for the same path. 0 for an empty path.
    virtual int32_t RequestImageByName(const std::string& path) = 0;
    // Registers a picture file that the image cache may keep once freed, unless caching is
    // suspended at the time of the registration.
    virtual int32_t RequestImageByNameWithOption(const std::string& path) = 0;
};

// The kit's resource manager itself, used until the screen loading offers its access: every
// registration by name may stay in the image cache.
class KitImageResources : public ImageResourcesAbs {
public:
    bool RequestImage(int32_t kitImage) override;
    void FreeImage(int32_t kitImage) override;
    int32_t RequestImageByName(const std::string& path) override;
    int32_t RequestImageByNameWithOption(const std::string& path) override;

protected:
    static int32_t Register(const std::string& path, int32_t option);
};
