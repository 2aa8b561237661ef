#pragma once
// One graph block with archiving and continuous saving (id 1; an int16, a float and a double
// tag; 10 samples) whose archive folder is "<folder>/data/": the scene of the TDB file and text
// archive fuzzers, and the writer of their seeds.

#include "trends/GraphBlockManager.h"

#include <memory>
#include <string>

namespace TrendArchiveFuzz {

class Scene {
public:
    explicit Scene(const std::string& folder);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GraphBlock& Block() const { return *m_manager->GetBlock(0); }
    std::string DataFolder() const { return m_folder + "data/"; }
    // The ring holds at most capacity - 1 samples and its indices lie inside it.
    bool RingIsWhole() const;

private:
    std::string m_folder;
    std::unique_ptr<GraphBlockManager> m_manager;
};

} // namespace TrendArchiveFuzz
