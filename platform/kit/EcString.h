#pragma once
// The kit's string: a sequence of Unicode code points. Everything handed to the kit (texts,
// paths) is converted into it with ToEcString and back with ToUtf8. Its length counts code
// points, which is what average character widths divide by.

#include <cstddef>
#include <string>
#include <string_view>

class EcString {
public:
    EcString() = default;
    explicit EcString(std::u32string codePoints) : m_text(std::move(codePoints)) {}
    // Invalid UTF-8 sequences become U+FFFD, one per offending byte.
    static EcString FromUtf8(std::string_view utf8);

    std::string ToUtf8() const;
    const std::u32string& GetCodePoints() const { return m_text; }
    size_t GetLength() const { return m_text.size(); }
    bool IsEmpty() const { return m_text.empty(); }
    char32_t operator[](size_t index) const { return m_text[index]; }

    EcString SubString(size_t start, size_t count = std::u32string::npos) const;
    EcString& operator+=(const EcString& other) {
        m_text += other.m_text;
        return *this;
    }
    bool operator==(const EcString& other) const = default;

private:
    std::u32string m_text;
};

EcString ToEcString(std::string_view utf8);
std::string FromEcString(const EcString& text);
