/*
 * Answers registry reads from the values of the "Registry" configuration section. Opening joins
 * the root's path and the subkey into one normalised path, checks it against the values and files
 * it under a new handle number. A query turns that number back into the path and searches the
 * values, which are built afresh on each call. The table of open handles is the state the calls
 * share, guarded by its mutex, so a query needs a handle that was opened and not yet closed.
 */
#include "platform/os/Registry.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/DeviceConfig.h"
#include "platform/os/LastError.h"
#include "platform/os/PathMapping.h"

namespace Os {

namespace {

struct Value {
    std::string key;   // normalised key path
    std::string name;  // lower-case value name
    uint32_t type = RegistryTypeString;
    std::string text;
    uint32_t number = 0;
};

// Folds ASCII letters alone, so the bytes of multi-byte UTF-8 characters pass unchanged and the
// locale has no effect.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Lower case, "/" as "\", no leading or trailing or doubled separators.
std::string NormaliseKey(std::string_view path)
{
    std::string out;
    for (char c : Lower(path)) {
        if (c == '/') {
            c = '\\';
        }
        // "/Drivers//PCMCIA/" becomes "drivers\pcmcia\" here, and the loop below takes off the
        // last separator.
        if (c == '\\' && (out.empty() || out.back() == '\\')) {
            continue;
        }
        out += c;
    }
    while (!out.empty() && out.back() == '\\') {
        out.pop_back();
    }
    return out;
}

// Splits each configured path into key and value name. "HKLM\init\PowerFail\Values" with
// "dword:0x100" gives the key "init\powerfail", the name "values" and the number 256.
std::vector<Value> LoadValues()
{
    DeviceConfig::Entries entries = DeviceConfig::Instance().Section("Registry");
    // The built-in folders answer only when the section is absent; a section that exists replaces
    // both of them.
    if (!DeviceConfig::Instance().HasSection("Registry")) {
        entries = {{"HKLM\\Drivers\\PCMCIA\\ATADisk\\Folder", "StorageCard"},
                   {"HKLM\\System\\StorageManager\\Profiles\\USBHDProfile\\Folder", "USBStorage"}};
    }
    std::vector<Value> values;
    for (const auto& [path, data] : entries) {
        std::string normal = NormaliseKey(path);
        // Stored keys are relative to the local machine root, the form in which Open builds its
        // paths. A path with neither prefix is kept whole.
        for (const char* prefix : {"hklm\\", "hkey_local_machine\\"}) {
            if (normal.rfind(prefix, 0) == 0) {
                normal = normal.substr(std::strlen(prefix));
                break;
            }
        }
        // Without a separator the value belongs to the root key itself, whose path is empty.
        size_t split = normal.rfind('\\');
        Value value;
        value.key = split == std::string::npos ? "" : normal.substr(0, split);
        value.name = split == std::string::npos ? normal : normal.substr(split + 1);
        if (EqualsIgnoreAsciiCase(std::string_view(data).substr(0, 6), "dword:")) {
            value.type = RegistryTypeDword;
            value.number = static_cast<uint32_t>(std::strtoul(data.c_str() + 6, nullptr, 0));
        } else {
            value.text = data;
        }
        values.push_back(std::move(value));
    }
    return values;
}

struct OpenKeys {
    std::mutex mutex;
    std::map<RegistryHandle, std::string> keys;
    // Counts up from 0x1000, which keeps clear of 0, the number for "no key".
    RegistryHandle next = 0x1000;
};

// Allocated once and never deleted, so calls made while static objects are destroyed still find
// the table.
OpenKeys& TheKeys()
{
    static OpenKeys* keys = new OpenKeys();
    return *keys;
}

// Keys have no entries of their own: one exists when a value lies in it or below it.
// "drivers\pcmcia" is found through "drivers\pcmcia\atadisk", but "drivers\pcm" is not, because a
// separator must follow the match.
bool KeyExists(const std::vector<Value>& values, const std::string& key)
{
    for (const auto& value : values) {
        if (value.key == key || (value.key.size() > key.size() && value.key.compare(0, key.size(), key) == 0 &&
                                 (key.empty() || value.key[key.size()] == '\\'))) {
            return true;
        }
    }
    return false;
}

uint32_t Open(RegistryHandle root, std::u16string_view subKey, RegistryHandle* key, bool create)
{
    if (key == nullptr) {
        return Error::InvalidParameter;
    }
    *key = 0;
    std::string path;
    // An empty subkey is valid even if its conversion fails: it opens the root or parent key
    // again.
    if (!WidePathToUtf8(subKey, path) && !subKey.empty()) {
        return ErrorInvalidName;
    }
    std::string parent;
    OpenKeys& keys = TheKeys();
    std::lock_guard lock(keys.mutex);
    // The local machine root has no table entry and leaves the parent path empty; any other root
    // must be a handle that is still open.
    if (root != RegistryLocalMachine) {
        auto it = keys.keys.find(root);
        if (it == keys.keys.end()) {
            return Error::InvalidHandle;
        }
        parent = it->second;
    }
    std::string normal = NormaliseKey(path);
    if (!parent.empty()) {
        normal = normal.empty() ? parent : parent + "\\" + normal;
    }
    // Creating differs from opening only in the error for a missing key, since nothing is ever
    // added.
    if (!KeyExists(LoadValues(), normal)) {
        return create ? Error::AccessDenied : Error::FileNotFound;
    }
    *key = keys.next++;
    keys.keys[*key] = normal;
    return Error::Success;
}

} // namespace

uint32_t RegistryOpenKey(RegistryHandle root, std::u16string_view subKey, RegistryHandle* key)
{
    return Open(root, subKey, key, false);
}

uint32_t RegistryCreateKey(RegistryHandle root, std::u16string_view subKey, RegistryHandle* key)
{
    return Open(root, subKey, key, true);
}

uint32_t RegistryQueryValue(RegistryHandle key, std::u16string_view valueName, uint32_t* type, uint8_t* data,
                            uint32_t* size)
{
    std::string keyPath;
    {
        // The path is copied out so that the lock is not held while the values load, and a close
        // meanwhile cannot pull it away.
        OpenKeys& keys = TheKeys();
        std::lock_guard lock(keys.mutex);
        auto it = keys.keys.find(key);
        if (it == keys.keys.end()) {
            return Error::InvalidHandle;
        }
        keyPath = it->second;
    }
    std::string name;
    if (!WidePathToUtf8(valueName, name) && !valueName.empty()) {
        return Error::FileNotFound;
    }
    name = Lower(name);
    // With duplicate entries the first match answers.
    for (const auto& value : LoadValues()) {
        if (value.key != keyPath || value.name != name) {
            continue;
        }
        std::vector<uint8_t> bytes;
        if (value.type == RegistryTypeDword) {
            for (int i = 0; i < 4; ++i) {
                bytes.push_back(static_cast<uint8_t>(value.number >> (8 * i)));
            }
        } else {
            std::u16string wide;
            Utf8PathToWide(value.text, wide);
            // The terminating zero counts towards the size: "USBStorage" needs 11 units, 22 bytes.
            wide.push_back(u'\0');
            for (char16_t unit : wide) {
                bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
                bytes.push_back(static_cast<uint8_t>(unit >> 8));
            }
        }
        if (type != nullptr) {
            *type = value.type;
        }
        // The type alone can be asked for without a size, but a buffer of unknown length is
        // refused.
        if (size == nullptr) {
            return data == nullptr ? Error::Success : Error::InvalidParameter;
        }
        const auto needed = static_cast<uint32_t>(bytes.size());
        // A short buffer is left untouched and the caller learns the size to retry with.
        if (data != nullptr && *size < needed) {
            *size = needed;
            return ErrorMoreData;
        }
        if (data != nullptr) {
            std::memcpy(data, bytes.data(), bytes.size());
        }
        *size = needed;
        return Error::Success;
    }
    return Error::FileNotFound;
}

uint32_t RegistryCloseKey(RegistryHandle key)
{
    OpenKeys& keys = TheKeys();
    std::lock_guard lock(keys.mutex);
    // Handles opened below this key stay usable, as each one stores its full path.
    return keys.keys.erase(key) == 1 ? Error::Success : Error::InvalidHandle;
}

} // namespace Os
