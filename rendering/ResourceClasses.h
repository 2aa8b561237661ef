#pragma once
// The kit's font machinery for the renderer: creating it makes the kit's FreeType font wrapper
// on the back buffer (slanted italics; monochrome glyphs unless fonts are smoothed), destroying
// it deletes the font wrapper again. Creation failures are logged in "RendererResources" and
// thrown as Exception("ConstructResourceClasses: Could not allocate graphics wrapper.").

namespace Rnd {

class GraphicsWrapper;

class ResourceClasses {
public:
    // Without a wrapper the font wrapper is made for the current wrapper's back buffer.
    ResourceClasses(GraphicsWrapper* wrapper, bool smoothFonts);
    ~ResourceClasses();
    ResourceClasses(const ResourceClasses&) = delete;
    ResourceClasses& operator=(const ResourceClasses&) = delete;

private:
    GraphicsWrapper* m_wrapper;
};

} // namespace Rnd
