/*
 * Turns device paths, with "\" separators and rooted at the device root, into Linux paths and
 * back. A path is first classified, then split into components under a base, and then either
 * joined as text alone or walked component by component against the disk to find the spelling its
 * folders list. The walk works on the already spelled prefix, so each look-up happens in the real
 * folder and not in the one the caller wrote. Failures in the device-path functions come back as
 * an empty optional together with a last error. The UTF-8 and UTF-16 converters at the end write
 * their output argument only on success.
 */
#include "platform/os/PathMapping.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

#include "platform/os/DeviceConfig.h"
#include "platform/os/LastError.h"

namespace Os {

namespace {

// Both separators count, since a device path may mix them. A Linux path is split by hand in
// StoredLinuxPath because there "\" belongs to the name.
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Empty components vanish, so leading, trailing and doubled separators make no difference:
// "\a\\b/" gives {"a", "b"}.
std::vector<std::string> SplitComponents(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The index runs one past the end so that the last component is flushed by the same branch as
    // the others.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            if (i > start) {
                parts.emplace_back(path.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return parts;
}

// "." dropped, ".." removes the part before it and is dropped at the top.
std::vector<std::string> ResolveDots(const std::vector<std::string>& parts)
{
    std::vector<std::string> stack;
    for (const auto& part : parts) {
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            if (!stack.empty()) {
                stack.pop_back();
            }
            continue;
        }
        stack.push_back(part);
    }
    return stack;
}

// The device root without trailing slashes: "/srv/dev//" becomes "/srv/dev". The real root "/"
// becomes an empty string, because Join puts a "/" before each part of a rooted path and would
// otherwise produce "//Flash".
std::string RootText()
{
    std::string root = DeviceConfig::Instance().DeviceRoot().string();
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    if (root == "/") {
        root.clear();
    }
    return root;
}

// The part of a "/"-path below root ("" for the root itself), or nothing when outside it.
std::optional<std::string_view> BelowRoot(std::string_view path, std::string_view root)
{
    // An empty root would match every path as a prefix, so it is refused here and the callers
    // treat the real root on their own.
    if (root.empty() || path.substr(0, root.size()) != root) {
        return std::nullopt;
    }
    if (path.size() == root.size()) {
        return std::string_view{};
    }
    // The prefix must end at a component border: with root "/srv/dev", the path "/srv/device" is
    // outside.
    if (path[root.size()] != '/') {
        return std::nullopt;
    }
    return path.substr(root.size() + 1);
}

// A path taken apart: the base is kept as fixed text, and only the parts are looked up or
// respelled later.
struct Mapped {
    std::string base;                 // root ("" for the real root) or "" for relative paths
    bool rooted = false;
    std::vector<std::string> parts;   // below base
};

// Splits a device path without touching the disk. Each failing branch sets the last error before
// it returns nothing, so callers just pass the empty result on.
std::optional<Mapped> MapParts(std::string_view devicePath)
{
    switch (ClassifyDevicePath(devicePath)) {
    case DevicePathKind::Network:
        SetLastError(ErrorBadNetPath);
        return std::nullopt;
    case DevicePathKind::Drive:
        SetLastError(Error::PathNotFound);
        return std::nullopt;
    case DevicePathKind::Relative:
        if (devicePath.empty()) {
            SetLastError(Error::PathNotFound);
            return std::nullopt;
        }
        // Dots stay in a relative path: a leading ".." has a meaning against the working folder,
        // and dropping it would name another place.
        return Mapped{"", false, SplitComponents(devicePath)};
    case DevicePathKind::Rooted:
        break;
    }
    std::string slashed(devicePath);
    for (char& c : slashed) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::string root = RootText();
    std::vector<std::string> parts;
    // A path already inside the root must not get the root twice. With root "/srv/dev", both
    // "\Flash" and "/srv/dev/Flash" give the parts {"Flash"}. The view points into slashed, which
    // therefore has to live until the split is done.
    if (std::optional<std::string_view> below = BelowRoot(slashed, root)) {
        parts = SplitComponents(*below);
    } else {
        parts = SplitComponents(slashed);
    }
    // Dots are resolved after the root is taken off, so ".." can remove only parts below it:
    // "\..\..\Flash" still ends at Flash directly under the root.
    return Mapped{root, true, ResolveDots(parts)};
}

// Builds the path of the first count parts; a count beyond the end means all of them. With an
// empty base and the part "a" the result is "/a" when rooted and "a" when relative. With no parts
// it is the base, or "/" or "." when the base is empty, so the result is never an empty string.
std::string Join(const Mapped& mapped, size_t count)
{
    std::string result = mapped.base;
    for (size_t i = 0; i < count && i < mapped.parts.size(); ++i) {
        if (!result.empty() || mapped.rooted) {
            result += '/';
        }
        result += mapped.parts[i];
    }
    if (result.empty()) {
        result = mapped.rooted ? "/" : ".";
    }
    return result;
}

// lstat looks at the last component itself, so a symbolic link whose target is gone still counts
// as existing.
bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Like Exists, but relative to an opened folder. It tells only that the file system accepts this
// spelling, which on a medium that ignores case does not mean that the folder lists it so.
bool Answers(int at, const std::string& path)
{
    struct stat info {};
    return ::fstatat(at, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// `name` in `folder` ("." for `at` itself), as fstatat takes it.
std::string Inside(const std::string& folder, std::string_view name)
{
    if (folder.empty() || folder == ".") {
        return std::string(name);
    }
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

bool HasAsciiLetter(std::string_view name)
{
    return std::any_of(name.begin(), name.end(), IsAsciiLetter);
}

std::string SwappedCase(std::string_view name)
{
    std::string swapped(name);
    for (char& c : swapped) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return swapped;
}

// The folder's own list: the exact name when listed, else the first entry equal to it but for
// ASCII case. `answers`: whether something answers to the name as given.
StoredName FromListing(int at, const std::string& folder, std::string_view name, bool answers)
{
    // An absolute folder makes openat ignore at, so the same code serves both a folder descriptor
    // and a full path.
    const int fd = ::openat(at, folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the stream owns the descriptor and closedir closes it; only when fdopendir fails
    // must it be closed by hand.
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        // A folder that may be searched but not read: the name as it answers.
        return {answers ? StoredName::Found::Listed : StoredName::Found::Missing, std::string(name)};
    }
    std::optional<std::string> other;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view listed = entry->d_name;
        if (listed == name) {
            ::closedir(dir);
            return {StoredName::Found::Listed, std::string(name)};
        }
        // The loop goes on after an inexact match, because an exact entry may still follow and
        // takes precedence. The name is copied, since the entry's buffer may be reused by the next
        // readdir.
        if (!other && EqualsIgnoreAsciiCase(listed, name)) {
            other = std::string(listed);
        }
    }
    ::closedir(dir);
    if (other) {
        return {StoredName::Found::Listed, std::move(*other)};
    }
    return {answers ? StoredName::Found::Unlisted : StoredName::Found::Missing, std::string(name)};
}

// Finds the listed spelling at the lowest cost: it reads the folder only if the name does not
// answer or if another spelling might answer too.
StoredName StoredNameAt(int at, const std::string& folder, std::string_view name)
{
    if (!Answers(at, Inside(folder, name))) {
        return FromListing(at, folder, name, false);
    }
    // Where no other spelling answers, the exact name is the listed one (a medium that keeps
    // case). A short alias may hold no letter, but always a "~".
    const bool otherSpellingAnswers = name.find('~') != std::string_view::npos ||
                                      (HasAsciiLetter(name) && Answers(at, Inside(folder, SwappedCase(name))));
    if (otherSpellingAnswers) {
        return FromListing(at, folder, name, true);
    }
    return {StoredName::Found::Listed, std::string(name)};
}

enum class Spelling {
    MissingOnly, // a component that exists as written is kept as written
    Every,       // every component as its folder lists it
};

// The mapped path with its components spelled; from the first component missing in every
// spelling on, the rest as given. Nothing for an unlisted component.
std::optional<std::string> Spelled(const Mapped& mapped, Spelling spelling)
{
    // When the whole path exists as written, a single look-up settles it and no folder is read.
    if (spelling == Spelling::MissingOnly) {
        std::string full = Join(mapped, mapped.parts.size());
        if (Exists(full)) {
            return full;
        }
    }
    Mapped resolved{mapped.base, mapped.rooted, {}};
    for (size_t i = 0; i < mapped.parts.size(); ++i) {
        const std::string& part = mapped.parts[i];
        // The folder is built from the parts spelled so far. For "\flash\Sub" where the disk has
        // "Flash", the second look-up takes place in "Flash".
        const std::string folder = Join(resolved, resolved.parts.size());
        StoredName stored;
        if (spelling == Spelling::Every) {
            stored = StoredNameAt(AT_FDCWD, folder, part);
        } else if (Exists(Inside(folder, part))) {
            stored = {StoredName::Found::Listed, part};
        } else {
            // With answers false the listing reports Listed or Missing, never Unlisted, so the
            // error below can arise only with Spelling::Every.
            stored = FromListing(AT_FDCWD, folder, part, false);
        }
        if (stored.found == StoredName::Found::Unlisted) {
            SetLastError(ErrorInvalidName);
            return std::nullopt;
        }
        if (stored.found == StoredName::Found::Missing) {
            // Nothing can exist below a missing component, so this part and the rest are taken
            // over unchanged and the walk ends.
            resolved.parts.insert(resolved.parts.end(), mapped.parts.begin() + static_cast<std::ptrdiff_t>(i),
                                  mapped.parts.end());
            break;
        }
        resolved.parts.push_back(std::move(stored.name));
    }
    return Join(resolved, resolved.parts.size());
}

// Expects a valid code point; WidePathToUtf8 has removed surrogates before it calls. For example
// 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(char32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

// The order of tests matters: two equal separators at the start also satisfy the rooted test, so
// the network form is checked first. A mixed start such as "\/x" is rooted.
DevicePathKind ClassifyDevicePath(std::string_view path)
{
    if (path.size() >= 2 && IsSeparator(path[0]) && path[1] == path[0]) {
        return DevicePathKind::Network;
    }
    if (!path.empty() && IsSeparator(path[0])) {
        return DevicePathKind::Rooted;
    }
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') {
        return DevicePathKind::Drive;
    }
    return DevicePathKind::Relative;
}

std::optional<std::string> MapDevicePath(std::string_view devicePath)
{
    std::optional<Mapped> mapped = MapParts(devicePath);
    if (!mapped) {
        return std::nullopt;
    }
    return Join(*mapped, mapped->parts.size());
}

std::optional<std::string> ResolveDevicePath(std::string_view devicePath)
{
    const std::optional<Mapped> mapped = MapParts(devicePath);
    return mapped ? Spelled(*mapped, Spelling::MissingOnly) : std::nullopt;
}

StoredName StoredNameIn(int folderFd, std::string_view name)
{
    // The folder "." stands for the descriptor itself. Reopening it for reading through openat is
    // what lets an O_PATH descriptor work, as such a descriptor cannot be listed directly.
    return StoredNameAt(folderFd, ".", name);
}

std::optional<std::string> StoredDevicePath(std::string_view devicePath)
{
    const std::optional<Mapped> mapped = MapParts(devicePath);
    return mapped ? Spelled(*mapped, Spelling::Every) : std::nullopt;
}

std::optional<std::string> StoredLinuxPath(std::string_view linuxPath)
{
    if (linuxPath.empty()) {
        return std::nullopt;
    }
    // As it is: "\\" is a character of a Linux name, and ".." may pass a link.
    Mapped mapped{"", linuxPath.front() == '/', {}};
    size_t start = 0;
    for (size_t i = 0; i <= linuxPath.size(); ++i) {
        if (i == linuxPath.size() || linuxPath[i] == '/') {
            if (i > start) {
                mapped.parts.emplace_back(linuxPath.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return Spelled(mapped, Spelling::Every);
}

std::optional<std::string> ResolveDevicePath(std::u16string_view devicePath)
{
    std::string utf8;
    if (!WidePathToUtf8(devicePath, utf8)) {
        SetLastError(ErrorInvalidName);
        return std::nullopt;
    }
    return ResolveDevicePath(std::string_view(utf8));
}

// With root "/srv/dev", "/srv/dev/Flash/a.txt" gives "\Flash\a.txt" and the root itself gives "\".
// A path outside the root gives nothing and leaves the last error alone.
std::optional<std::string> LinuxToDevicePath(std::string_view linuxPath)
{
    std::string root = RootText();
    std::optional<std::string_view> below;
    if (!root.empty()) {
        below = BelowRoot(linuxPath, root);
    } else if (!linuxPath.empty() && linuxPath[0] == '/') {
        below = linuxPath.substr(1); // an empty root is the real root
    }
    if (!below) {
        return std::nullopt;
    }
    std::string device = "\\";
    for (const auto& part : ResolveDots(SplitComponents(*below))) {
        // The text already starts with "\", so a separator is added only from the second part on.
        if (device.size() > 1) {
            device += '\\';
        }
        device += part;
    }
    return device;
}

bool WidePathToUtf8(std::u16string_view wide, std::string& utf8)
{
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t unit = wide[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF) {
                return false;
            }
            char32_t low = wide[++i];
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The low half was consumed by the increment above.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
        if (unit == 0) {
            return false; // a zero inside a path would silently cut it
        }
        AppendUtf8(unit, out);
    }
    utf8 = std::move(out);
    return true;
}

bool Utf8PathToWide(std::string_view utf8, std::u16string& wide)
{
    std::u16string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        char32_t code = 0;
        size_t length = 0;
        if (byte < 0x80) {
            code = byte;
            length = 1;
        } else if ((byte & 0xE0) == 0xC0) {
            code = byte & 0x1F;
            length = 2;
        } else if ((byte & 0xF0) == 0xE0) {
            code = byte & 0x0F;
            length = 3;
        } else if ((byte & 0xF8) == 0xF0) {
            code = byte & 0x07;
            length = 4;
        } else {
            // A continuation byte in leading position, or a byte from F8 up, starts no valid
            // sequence.
            return false;
        }
        if (i + length > utf8.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Smallest code point for each sequence length, indexed by the length. It rejects overlong
        // forms: C0 AF decodes to 0x2F, a "/", but two bytes must give at least 0x80. Zero passes
        // this table for length 1, so it has its own test.
        static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0) {
            return false;
        }
        if (code >= 0x10000) {
            // The reverse of the pairing in WidePathToUtf8: 0x1F600 leaves 0xF600, whose upper
            // bits give D83D and whose lower ten bits give DE00.
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    wide = std::move(out);
    return true;
}

} // namespace Os
