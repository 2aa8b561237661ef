/*
 * Works on path text alone, without touching the disk. The folder and file name functions both
 * normalize first, so their results joined give the normalized path, and SplitFileName builds on
 * GetFileName.
 */
#include "platform/kit/CGUIFileSysWrap.h"

std::string CGUIFileSysWrap::NormalizePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i] == '\\' ? '/' : path[i];
        if (c == '/' && !out.empty() && out.back() == '/') {
            continue;
        }
        // "./" segments add nothing.
        if (c == '.' && (out.empty() || out.back() == '/') && i + 1 < path.size() &&
            (path[i + 1] == '/' || path[i + 1] == '\\')) {
            // Skips the separator along with the dot, so "a/./b" becomes "a/b". A ".." segment
            // stays, since its first dot is not followed by a separator.
            ++i;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::string CGUIFileSysWrap::GetPathFolder(std::string_view path) {
    const std::string normal = NormalizePath(path);
    const size_t slash = normal.rfind('/');
    return slash == std::string::npos ? std::string() : normal.substr(0, slash + 1);
}

std::string CGUIFileSysWrap::GetFileName(std::string_view path) {
    const std::string normal = NormalizePath(path);
    const size_t slash = normal.rfind('/');
    return slash == std::string::npos ? normal : normal.substr(slash + 1);
}

// Only swaps separators; repeated ones and "./" segments stay, unlike in NormalizePath.
std::string CGUIFileSysWrap::ToNativePath(std::string_view path) {
    if (path == "/" || path == "\\") {
        return "/";
    }
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
    return out;
}

// "a.tar.gz" gives "a.tar" and "gz"; ".cfg" gives an empty base and "cfg".
void CGUIFileSysWrap::SplitFileName(std::string_view path, std::string& base, std::string& extension) {
    const std::string name = GetFileName(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        base = name;
        extension.clear();
    } else {
        base = name.substr(0, dot);
        extension = name.substr(dot + 1);
    }
}
