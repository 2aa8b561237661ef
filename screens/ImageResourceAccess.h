#pragma once
// The screen loading's access to the kit's image resources: requests and frees pictures by kit
// id and registers picture files by name. A file registered "with option" may stay in the kit's
// image cache once freed, unless the image policy's use flag is off (caching suspended, or no
// image cache could be made); a file registered plainly never stays (its content changes).
// GUI thread only.

#include "gui/ImageResourcesAbs.h"

class ScreenCachePolicy;

class ImageResourceAccess final : public KitImageResources {
public:
    explicit ImageResourceAccess(const ScreenCachePolicy& policy) : m_policy(policy) {}

    int32_t RequestImageByNameWithOption(const std::string& path) override;

    // The option a registration with option gets now: the image policy's use flag, 1 before
    // there is an image policy.
    int32_t CurrentOption() const;

private:
    const ScreenCachePolicy& m_policy;
};
