#pragma once
// Where the picture elements get their images: the kit image id of a project image, the frames
// of a project animation, loading and freeing a kit image and its size, and registering an image
// file. The runner-backed variant asks the GUI runner and loads through the screen loading's image
// resources when the runner has them, else through the kit's resource manager; tests put a table
// of their own in its place. GUI thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A project animation: its frames as kit image ids (not loaded yet) with their display times.
struct AnimationFrames {
    std::vector<int32_t> images;
    std::vector<uint32_t> durationsMs;
};

class PictureImagesAbs {
public:
    virtual ~PictureImagesAbs() = default;
    // The kit image id of a project image; 0 beyond the project's list. `request` loads it now.
    virtual int32_t GetImage(int32_t projectImage, bool request) = 0;
    // The animation whose first frame is the project image with that kit id.
    virtual std::optional<AnimationFrames> FindAnimation(int32_t kitImage) = 0;
    // Loads the picture and takes a reference; false when it cannot be loaded.
    virtual bool RequestImage(int32_t kitImage);
    virtual void FreeImage(int32_t kitImage);
    // Registers an image file whose content changes (not kept in the image cache once freed).
    virtual int32_t RequestImageByName(const std::string& path);
    // Pixels; 0 for a picture that is not loaded.
    virtual int32_t ImageWidth(int32_t kitImage) const;
    virtual int32_t ImageHeight(int32_t kitImage) const;
};

// Project images and animations of the process's GUI runner (none without one).
class RunnerPictureImages final : public PictureImagesAbs {
public:
    int32_t GetImage(int32_t projectImage, bool request) override;
    std::optional<AnimationFrames> FindAnimation(int32_t kitImage) override;
    bool RequestImage(int32_t kitImage) override;
    void FreeImage(int32_t kitImage) override;
    int32_t RequestImageByName(const std::string& path) override;
};

// The runner-backed source that readers use when their environment names none. It holds no
// state of its own.
PictureImagesAbs& DefaultPictureImages();
