/*
 * Keeps the user records in a binary data file and their password hashes in a separate text file,
 * and joins the two on loading. Load parses the records first, because ParseKeys then attaches
 * each hash to a record by its lower-cased name. Saving is split in two: Serialize turns the
 * contents into the bytes of both files, and Write, which needs only those bytes, puts the key
 * file in place before the data file and touches the marker last.
 */
#include "users/UserDataFile.h"

#include "utility/AtomicFile.h"
#include "utility/CharsetConversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace Users {

namespace {

// Must match the first line of the key file exactly; otherwise ParseKeys takes nothing from it.
constexpr const char* kKeyFileHead = "user-keys 1";

// Little-endian, so the bytes 10 27 00 00 (hex) give 10000. Each char goes through uint8_t first,
// or a byte above 7F could be sign-extended into the higher bits. The caller checks the length.
uint32_t Read32(const std::string& b, std::size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Read16(const std::string& b, std::size_t at)
{
    return static_cast<uint16_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
// Overwrites four bytes in place and never grows the string, which must already reach to at + 4.
void Put32(std::string& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}
void Put16(std::string& b, std::size_t at, uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// An unopened file and an empty one both give an empty string; only ok tells them apart.
std::string ReadWhole(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return ok ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// Offsets count from the record's start, and the group words are found from its end. Nothing is
// checked here: ParseData has made sure beforehand that the stride fits the header and that the
// whole record lies within the bytes.
UserRecord ParseRecord(const std::string& b, std::size_t at, const DataFileHeader& h)
{
    UserRecord user;
    user.id = Read32(b, at);
    user.SetFlags(Read16(b, at + 4));
    user.language = uint8_t(b[at + 6]);
    user.failedLogins = uint8_t(b[at + 7]);
    std::u16string name;
    // The name field holds 20 UTF-16 units; a name that fills it has no terminating zero.
    for (std::size_t i = 0; i < 20; ++i) {
        const char16_t unit = Read16(b, at + 8 + 2 * i);
        if (unit == 0) {
            break;
        }
        name.push_back(unit);
    }
    user.name = KTN::Utility::WideToUtf8(name);
    user.passwordAgeStart = Read32(b, at + 48);
    // With a dynamic password the stored version is ignored and 1 is used.
    user.version = user.dynamicPassword ? 1 : static_cast<int32_t>(Read32(b, at + 52));
    for (std::size_t i = 0; i < 20; ++i) {
        user.verifier[i] = uint8_t(b[at + 56 + i]);
    }
    for (std::size_t j = 0; j < h.depth; ++j) {
        HistoryEntry entry;
        // An entry takes 24 bytes, a 4-byte version and a 20-byte verifier: entry 2 starts at 76 +
        // 48 = 124, with its verifier at 128.
        const std::size_t e = at + 76 + 24 * j;
        entry.version = static_cast<int32_t>(Read32(b, e));
        for (std::size_t i = 0; i < 20; ++i) {
            entry.verifier[i] = uint8_t(b[e + 4 + i]);
        }
        user.history.push_back(entry);
    }
    // 0xFFFF stands for no group. The lowest set bit wins and ends both loops: bit 3 of word 1
    // gives group 35.
    user.group = 0xFFFF;
    const std::size_t words = at + h.stride - 4u * h.groupWords;
    for (std::size_t w = 0; w < h.groupWords && user.group == 0xFFFF; ++w) {
        const uint32_t bits = Read32(b, words + 4 * w);
        for (uint32_t bit = 0; bit < 32; ++bit) {
            if ((bits >> bit) & 1u) {
                user.group = static_cast<uint16_t>(32 * w + bit);
                break;
            }
        }
    }
    return user;
}

std::string RecordBytes(const UserRecord& user, const DataFileHeader& h)
{
    // Starting from zeros leaves a short name terminated and all unused group bits clear.
    std::string b(h.stride, '\0');
    Put32(b, 0, user.id);
    Put16(b, 4, user.Flags());
    b[6] = static_cast<char>(user.language);
    b[7] = static_cast<char>(user.failedLogins);
    const std::u16string name = KTN::Utility::Utf8ToWide(user.name);
    // Units past the twentieth are cut off, since the next field begins at 8 + 40 = 48.
    for (std::size_t i = 0; i < 20 && i < name.size(); ++i) {
        Put16(b, 8 + 2 * i, static_cast<uint16_t>(name[i]));
    }
    Put32(b, 48, user.passwordAgeStart);
    // A hashed record keeps a version the engineering tool knows, with a verifier of zeros that
    // matches no password; its hash lies in the key file.
    Put32(b, 52, static_cast<uint32_t>(user.version == kHashedVersion ? 1 : user.version));
    for (std::size_t i = 0; i < 20; ++i) {
        b[56 + i] = static_cast<char>(user.verifier[i]);
    }
    for (std::size_t j = 0; j < h.depth; ++j) {
        // The file always carries exactly depth entries: missing ones are written as default
        // entries, surplus ones are left out.
        const HistoryEntry entry = j < user.history.size() ? user.history[j] : HistoryEntry{};
        Put32(b, 76 + 24 * j, static_cast<uint32_t>(entry.version));
        for (std::size_t i = 0; i < 20; ++i) {
            b[76 + 24 * j + 4 + i] = static_cast<char>(entry.verifier[i]);
        }
    }
    // The reverse of the search in ParseRecord: group 35 sets bit 3 of word 1. The no-group value
    // 0xFFFF gives word 2047, more than a one-byte word count can reach, so no bit is set.
    const std::size_t word = user.group / 32u;
    if (word < h.groupWords) {
        Put32(b, h.stride - 4u * h.groupWords + 4 * word, 1u << (user.group % 32u));
    }
    return b;
}

// A key file that an earlier version, a copy or a restore left readable by others is made
// private again; a link at the path, and a file with a second name (which may be another's), are
// left alone.
void MakePrivate(const std::string& path)
{
    // O_NOFOLLOW makes the open fail on a link, and the checks and the mode change then use the
    // descriptor, so both concern the same file even if the path is replaced meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    // Only the owner's bits survive, so 0644 becomes 0600; a file already closed to others is not
    // touched.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && (info.st_mode & 077) != 0) {
        ::fchmod(fd, info.st_mode & 0700);
    }
    ::close(fd);
}

} // namespace

UserDataFile::UserDataFile(std::string dataPath, std::string keyPath, std::string markerPath)
    : m_dataPath(std::move(dataPath)), m_keyPath(std::move(keyPath)), m_markerPath(std::move(markerPath))
{
}

// Folds ASCII letters only: "Anna" becomes "anna", while the bytes of other UTF-8 letters stay as
// they are. Both writing and matching of key lines rely on this form.
std::string UserDataFile::Key(const std::string& name)
{
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

// The header fields are overwritten even when parsing fails, but the users are cleared only once
// the checks have passed.
bool UserDataFile::ParseData(const std::string& bytes, DataFileContents& contents, std::string& problem)
{
    DataFileHeader& h = contents.header;
    if (bytes.size() < DataFileHeader::kSize) {
        problem = "header too short";
        return false;
    }
    h.firstRecord = static_cast<int32_t>(Read32(bytes, 32));
    h.count = Read16(bytes, 36);
    h.maxUsers = Read16(bytes, 38);
    h.depth = uint8_t(bytes[40]);
    h.groupWords = uint8_t(bytes[41]);
    h.stride = Read16(bytes, 42);
    h.nextId = static_cast<int32_t>(Read32(bytes, 44));
    // firstRecord is compared while still signed, so a negative offset is refused before it is
    // turned into a size.
    if (h.firstRecord < static_cast<int32_t>(DataFileHeader::kSize) || h.groupWords == 0 ||
        h.stride != h.ExpectedStride()) {
        problem = "inconsistent header";
        return false;
    }
    const std::size_t first = static_cast<std::size_t>(h.firstRecord);
    // Three records of 100 bytes starting at 64 need 364 bytes; a longer file is accepted and its
    // tail ignored.
    if (bytes.size() < first + std::size_t{h.count} * h.stride) {
        problem = "file shorter than its records";
        return false;
    }
    // Keeps the bytes not interpreted here, the first 32 and any between the header and the first
    // record, so that SerializeData can write them back.
    h.lead = bytes.substr(0, 32) + bytes.substr(DataFileHeader::kSize, first - DataFileHeader::kSize);
    contents.users.clear();
    for (std::size_t i = 0; i < h.count; ++i) {
        contents.users.push_back(ParseRecord(bytes, first + i * h.stride, h));
        // Ids are slots: whatever a record says, its place decides.
        contents.users.back().id = static_cast<uint32_t>(i);
    }
    return true;
}

std::string UserDataFile::SerializeData(const DataFileContents& contents)
{
    const DataFileHeader& h = contents.header;
    std::string lead = h.lead;
    // Contents that were never loaded may have a shorter lead; without the padding, substr(32)
    // would throw.
    lead.resize(std::max<std::size_t>(lead.size(), 32), '\0');
    std::string b = lead.substr(0, 32) + std::string(16, '\0') + lead.substr(32);
    // The first record moves with the lead: 40 bytes of lead put it 8 bytes past the header.
    Put32(b, 32, static_cast<uint32_t>(DataFileHeader::kSize + lead.size() - 32));
    // The count comes from the list itself, not from the header's count, which may be out of date
    // after users were added or removed.
    Put16(b, 36, static_cast<uint16_t>(contents.users.size()));
    Put16(b, 38, h.maxUsers);
    b[40] = static_cast<char>(h.depth);
    b[41] = static_cast<char>(h.groupWords);
    Put16(b, 42, h.ExpectedStride());
    Put32(b, 44, static_cast<uint32_t>(h.nextId));
    // RecordBytes sizes a record by the header's stride, so it gets the same computed stride that
    // was just written to the file.
    DataFileHeader fixed = h;
    fixed.stride = h.ExpectedStride();
    for (const UserRecord& user : contents.users) {
        b += RecordBytes(user, fixed);
    }
    return b;
}

// One line per user, with tabs between the folded name, the current hash and the older hashes. The
// hash field stays in place even when empty, so that the first old hash is not read back as the
// current one.
std::string UserDataFile::SerializeKeys(const std::vector<UserRecord>& users)
{
    std::string text = std::string(kKeyFileHead) + "\n";
    for (const UserRecord& user : users) {
        if (user.hash.empty() && user.hashHistory.empty()) {
            continue;
        }
        text += Key(user.name) + "\t" + user.hash;
        for (const std::string& old : user.hashHistory) {
            text += "\t" + old;
        }
        text += "\n";
    }
    return text;
}

void UserDataFile::ParseKeys(const std::string& text, std::vector<UserRecord>& users)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kKeyFileHead) {
        return;
    }
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(line.substr(start, tab - start));
        }
        // The text after the last tab is a field too, even when empty: a line with name, tab, H1,
        // tab, H0 gives three fields.
        fields.push_back(line.substr(start));
        // Besides skipping lines without a hash field, this makes begin() + 2 below a valid
        // position.
        if (fields.size() < 2) {
            continue;
        }
        for (UserRecord& user : users) {
            // A record with a verifier of its own came from the engineering tool after the hash
            // was made (a new password there): the record holds, the hash is stale.
            const bool ownVerifier = user.version != kHashedVersion &&
                                     std::any_of(user.verifier.begin(), user.verifier.end(), [](uint8_t b) { return b != 0; });
            if (Key(user.name) == fields[0] && user.dynamicPassword) {
                // The tag holds the password; the file keeps only the texts it had before.
                user.hashHistory.assign(fields.begin() + 2, fields.end());
            } else if (Key(user.name) == fields[0] && !ownVerifier) {
                user.hash = fields[1];
                user.hashHistory.assign(fields.begin() + 2, fields.end());
                // RecordBytes stores a hashed record as version 1, so its real version comes back
                // only here. With an empty hash just the history is taken and the version stays as
                // read.
                if (!user.hash.empty()) {
                    user.version = kHashedVersion;
                }
            }
        }
    }
}

// Only the data file is required. When the key file cannot be read the load still succeeds, with
// the records as the data file gives them.
bool UserDataFile::Load(DataFileContents& contents, std::string& problem) const
{
    bool ok = false;
    const std::string bytes = ReadWhole(m_dataPath, ok);
    if (!ok) {
        problem = "cannot open";
        return false;
    }
    if (!ParseData(bytes, contents, problem)) {
        return false;
    }
    MakePrivate(m_keyPath);
    bool keysOk = false;
    const std::string keys = ReadWhole(m_keyPath, keysOk);
    if (keysOk) {
        ParseKeys(keys, contents.users);
    }
    return true;
}

UserDataFile::Bytes UserDataFile::Serialize(const DataFileContents& contents)
{
    return {SerializeKeys(contents.users), SerializeData(contents)};
}

// The keys go first because a newly hashed record carries no usable verifier: if the data file
// landed alone, that user's hash would be nowhere and no password would match. If the second write
// fails the result is false, though the new key file is already in place.
bool UserDataFile::Write(const Bytes& bytes, bool touchMarker, const std::function<void()>& betweenFiles) const
{
    try {
        // Both owner-only, whatever mode an earlier copy of them had.
        KTN::Utility::WriteFileAtomically(m_keyPath, bytes.keys, KTN::Utility::AtomicFileMode::OwnerOnly);
        if (betweenFiles) {
            // Runs with the new keys on disk and the old data file still there; a std::exception
            // thrown from it leaves the data file unwritten and makes Write return false.
            betweenFiles();
        }
        KTN::Utility::WriteFileAtomically(m_dataPath, bytes.data, KTN::Utility::AtomicFileMode::OwnerOnly);
    } catch (const std::exception&) {
        return false;
    }
    // Touched only after both files are in place, so the marker does not announce data that failed
    // to save.
    if (touchMarker) {
        TouchMarker();
    }
    return true;
}

void UserDataFile::RemoveLeftovers() const
{
    for (const std::string* path : {&m_keyPath, &m_dataPath, &m_markerPath}) {
        if (!path->empty()) {
            KTN::Utility::RemoveAtomicWriteLeftovers(*path);
        }
    }
}

void UserDataFile::TouchMarker() const
{
    // An empty marker path means there is no marker to touch.
    if (m_markerPath.empty()) {
        return;
    }
    // Made new and renamed into place: a link or a second name planted at the marker is
    // replaced, and what it led to is left as it was.
    try {
        KTN::Utility::WriteFileAtomically(m_markerPath, {});
    } catch (const std::exception&) {
        // The marker only tells that the data changed; the data itself is saved.
    }
}

} // namespace Users
