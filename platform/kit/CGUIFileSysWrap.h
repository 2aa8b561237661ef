#pragma once
// Path handling of the kit. On Linux the native separator is "/": "\" separators of project
// paths become "/" everywhere, and the native form of a bare "/" or "\" is "/". A file name is
// split into base and extension at its last dot.

#include <string>
#include <string_view>

class CGUIFileSysWrap {
public:
    // Separators unified to "/", repeated separators and "./" segments removed.
    static std::string NormalizePath(std::string_view path);
    // The folder part up to and including the last separator ("" when there is none).
    static std::string GetPathFolder(std::string_view path);
    // The file name after the last separator.
    static std::string GetFileName(std::string_view path);
    static std::string ToNativePath(std::string_view path);
    // Base and extension (without the dot) of the file name of the path.
    static void SplitFileName(std::string_view path, std::string& base, std::string& extension);
};
