#pragma once
// Random access to the bytes of the project file for the section readers, and a cursor that
// reads little-endian fields and refuses to read past the end. Every read is checked: a section
// that ends early fails with a SectionFormatError that names the section and the part of it
// that does not fit.

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

class SectionSource {
public:
    virtual ~SectionSource() = default;
    virtual std::uint64_t GetSize() const = 0;
    // Copies count bytes from position; false when they are not all there.
    virtual bool ReadAt(std::uint64_t position, void* destination, std::size_t count) = 0;
};

class MemorySectionSource : public SectionSource {
public:
    explicit MemorySectionSource(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t GetSize() const override { return m_bytes.size(); }
    bool ReadAt(std::uint64_t position, void* destination, std::size_t count) override;

private:
    std::vector<std::uint8_t> m_bytes;
};

class FileSectionSource : public SectionSource {
public:
    // Throws std::runtime_error when the file cannot be opened.
    explicit FileSectionSource(const std::string& path);
    std::uint64_t GetSize() const override { return m_size; }
    bool ReadAt(std::uint64_t position, void* destination, std::size_t count) override;

private:
    std::ifstream m_file;
    std::uint64_t m_size = 0;
};

// A section of the project file that cannot be read as it stands (cut short, a count or a
// position that does not fit the file, a value outside its range). Its text names the section
// and says what is wrong: "<section>: <problem>"; it is what the operator is shown.
class SectionFormatError : public std::runtime_error {
public:
    SectionFormatError(const std::string& section, const std::string& problem)
        : std::runtime_error(section + ": " + problem), m_section(section), m_problem(problem)
    {
    }
    const std::string& Section() const { return m_section; }
    const std::string& Problem() const { return m_problem; }

private:
    std::string m_section;
    std::string m_problem;
};

// Little-endian fields of a byte record.
inline std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LoadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t LoadU64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(LoadU32(p)) | (static_cast<std::uint64_t>(LoadU32(p + 4)) << 32);
}

class SectionCursor {
public:
    SectionCursor(SectionSource& source, std::uint64_t position, std::string sectionName)
        : m_source(source), m_position(position), m_name(std::move(sectionName))
    {
    }

    // SectionFormatError unless count more bytes lie between the position and the end; `what`
    // names those bytes ("3 definitions", "the limits of definition 2").
    void Require(std::uint64_t count, const std::string& what) const;
    void Read(void* destination, std::size_t count, const std::string& what);
    std::uint8_t ReadU8(const std::string& what);
    std::uint16_t ReadU16(const std::string& what);
    std::uint32_t ReadU32(const std::string& what);
    std::uint64_t ReadU64(const std::string& what);
    void Skip(std::size_t count, const std::string& what);

    // The same with the text made only when the read fails: a reader of one record per tag
    // would otherwise build a text per field that nobody reads.
    template <class Describe>
        requires std::is_invocable_r_v<std::string, const Describe&>
    void Read(void* destination, std::size_t count, const Describe& what)
    {
        if (!TryRead(destination, count)) {
            Read(destination, count, std::string(what())); // throws with the text
        }
    }
    template <class Describe>
        requires std::is_invocable_r_v<std::string, const Describe&>
    std::uint32_t ReadU32(const Describe& what)
    {
        std::uint8_t bytes[4];
        Read(bytes, 4, what);
        return LoadU32(bytes);
    }
    template <class Describe>
        requires std::is_invocable_r_v<std::string, const Describe&>
    void Skip(std::size_t count, const Describe& what)
    {
        if (!Fits(count)) {
            Skip(count, std::string(what())); // throws with the text
            return;
        }
        m_position += count;
    }

    std::uint64_t GetPosition() const { return m_position; }
    std::uint64_t Remaining() const;
    const std::string& GetName() const { return m_name; }

private:
    bool Fits(std::uint64_t count) const;
    // Reads and moves on when the bytes are all there; else leaves the position as it is.
    bool TryRead(void* destination, std::size_t count);

    SectionSource& m_source;
    std::uint64_t m_position;
    std::string m_name;
};

// "1 record", "3 records": a count with its noun, for the texts of the section readers.
inline std::string CountOf(std::uint64_t count, const char* singular, const char* plural)
{
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}
