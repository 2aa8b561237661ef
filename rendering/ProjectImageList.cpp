/*
 * Turns the project's image numbers into kit ids, registering a picture when it is first asked
 * for. The constructor expands the image sequences before that, so that their frames have entries
 * of their own; GetImage then fills in the kit ids, and the two Find methods search back from a
 * kit id to the image or sequence. A kit id of 0 means not registered throughout.
 */
#include "rendering/ProjectImageList.h"

#include "platform/kit/CGUIResourceManager.h"
#include "project/ProjectRoot.h"
#include "rendering/ProjectFileName.h"
#include "utility/SystemMessagePosters.h"

namespace Rnd {

ProjectImageList::ProjectImageList(ProjectRoot& root, Registrar registrar, Requester requester)
    : m_root(root),
      m_folder(root.GetProjectDirectory() + "appl/bmp/"),
      m_registrar(std::move(registrar)),
      m_requester(std::move(requester)),
      m_entries(root.GetImageCount())
{
    if (!m_registrar) {
        m_registrar = [](const std::string& path) { return CGUIResourceManager::GetInstance().RegisterImage(path); };
    }
    if (!m_requester) {
        m_requester = [](int32_t kitId) { CGUIResourceManager::GetInstance().RequestImageResource(kitId); };
    }
    ExpandSequences();
}

// The first frame keeps the base number and further frames are appended. With 20 entries and a
// base 7 named fan with three frames, 7 becomes fan/fan_0.png, while fan/fan_1.png and
// fan/fan_2.png get the numbers 20 and 21.
void ProjectImageList::ExpandSequences()
{
    StringMap& names = m_root.GetImageNameTable();
    for (ImageSequenceRecord& record : m_root.GetImageSequences()) {
        if (record.images.empty()) {
            continue;
        }
        const uint32_t base = record.images.front();
        const std::string baseName = m_root.GetImageName(base);
        const std::string prefix = baseName + "/" + baseName + "_";
        const size_t frames = record.frames.size();
        record.images.resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            const std::string name = prefix + std::to_string(i) + ".png";
            if (i == 0) {
                names.SetText(base, name);
                record.images[0] = base;
                if (base < m_entries.size()) {
                    m_entries[base] = Entry{static_cast<int32_t>(base), 0};
                }
                continue;
            }
            const auto k = static_cast<uint32_t>(m_entries.size());
            names.Insert(k, name);
            m_entries.push_back(Entry{static_cast<int32_t>(k), 0});
            record.images[i] = k;
        }
    }
}

int32_t ProjectImageList::GetImage(int32_t index, bool request)
{
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) {
        return 0;
    }
    Entry& entry = m_entries[static_cast<size_t>(index)];
    if (entry.kitId == 0) {
        const std::string& name = m_root.GetImageName(static_cast<uint32_t>(index));
        if (!IsNameBelowFolder(name)) {
            // A name that would leave the picture folder is not opened.
            if (!name.empty()) {
                SystemMessage::PostFileNotReadable(m_folder + name, SystemMessage::Action::None);
            }
            return 0;
        }
        // When the registrar gives 0, the entry still counts as not registered, so the next call
        // tries again.
        entry = Entry{index, m_registrar(m_folder + name)};
    }
    if (request && entry.kitId != 0) {
        m_requester(entry.kitId);
    }
    return entry.kitId;
}

int32_t ProjectImageList::FindImageIndex(int32_t kitId) const
{
    for (const Entry& entry : m_entries) {
        // Entries not registered yet hold 0, so a kitId of 0 must not match them.
        if (entry.kitId == kitId && entry.kitId != 0) {
            return entry.index;
        }
    }
    return -1;
}

const ImageSequenceRecord* ProjectImageList::FindImageEntry(int32_t kitId, int32_t) const
{
    for (const ImageSequenceRecord& record : m_root.GetImageSequences()) {
        // Only the kit id of the first frame finds its sequence. A record without images gets the
        // largest number, which fails the size test below.
        const uint32_t base = record.images.empty() ? 0xFFFFFFFFu : record.images.front();
        if (base < m_entries.size() && m_entries[base].kitId == kitId && kitId != 0) {
            return &record;
        }
    }
    return nullptr;
}

} // namespace Rnd
