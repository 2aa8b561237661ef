#pragma once
// The project's pictures by image index: each index gets its kit image id when it is first asked
// for (the file "appl/bmp/" + the image's name, registered with the kit). At construction every
// animated picture (image sequence) is spread over one index per frame: frame 0 takes the base
// image's index, the others new indices after all project images, each with its own file
// "<base>/<base>_<frame>.png". GUI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ProjectRoot;
struct ImageSequenceRecord;

namespace Rnd {

class ProjectImageList {
public:
    // Registers a picture file with the kit: its kit image id, 0 when it cannot be loaded.
    using Registrar = std::function<int32_t(const std::string& path)>;
    // Loads the picture of a kit id now.
    using Requester = std::function<void(int32_t kitId)>;

    // Without a registrar and requester the kit's resource manager does both.
    explicit ProjectImageList(ProjectRoot& root, Registrar registrar = {}, Requester requester = {});

    // The kit id of the index, registering the picture the first time (and again while it could
    // not be loaded); with `request` the picture is loaded now. 0 for an index beyond the list.
    int32_t GetImage(int32_t index, bool request);
    // The first index whose picture has that kit id, or -1.
    int32_t FindImageIndex(int32_t kitId) const;
    // The first image sequence whose base image has that kit id, or null.
    const ImageSequenceRecord* FindImageEntry(int32_t kitId, int32_t ignored = 0) const;

    size_t Size() const { return m_entries.size(); }

private:
    struct Entry {
        int32_t index = -1;
        int32_t kitId = 0;
    };

    void ExpandSequences();

    ProjectRoot& m_root;
    std::string m_folder;
    Registrar m_registrar;
    Requester m_requester;
    std::vector<Entry> m_entries;
};

} // namespace Rnd
