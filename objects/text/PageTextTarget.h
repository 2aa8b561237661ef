#pragma once
// What a picture needs of a text item of its pages: taking a new text. The text holders of the
// item pages implement it; a picture sets the caption of a page through it.

#include <string>

class PageTextTarget {
public:
    virtual ~PageTextTarget() = default;
    virtual void SetText(const std::string& text) = 0;
};
