#pragma once
// The kit's own error: an unsupported element type in graph data, a screen or factory that
// cannot be created, an image that cannot be decoded, a display that cannot be opened.

#include <stdexcept>
#include <string>

class CGUIException : public std::runtime_error {
public:
    explicit CGUIException(const std::string& text) : std::runtime_error(text) {}
};
