#pragma once
// The columns of a recipe table row: the protection mark, the entry name, and one value column per
// element, each bound to its tag and to its fixed-width field of the table file. Field widths
// count UTF-16 code units, as the file stores them; a field never outgrows its width.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TagValue;

namespace Recipes {

using ElementKey = std::array<std::uint8_t, 16>;

// One recipe element as the reference file describes it.
struct RecipeElementInfo {
    std::string name;
    std::int32_t tagId = -1;
    std::uint8_t type = 255;
    std::uint8_t legacyType = 255;
    ElementKey key{};
};

// Field width of a numeric value by its value type code.
std::uint32_t NumericFieldWidth(int typeCode);
// Control characters (NUL to 0x1F, DEL, the C1 controls U+0080 to U+009F), the line and
// paragraph separators, the direction marks (U+202A to U+202E, U+2066 to U+2069) and the byte-order
// mark become blanks, one for each: TAB, CR and LF would break the row apart, the others would
// hide in a name, reorder what the operator reads or end it early for a reader of the file. An
// ill-formed UTF-8 part becomes U+FFFD first.
std::string WithoutControlCharacters(std::string text);
// Texts of plain ASCII (most fields) need no conversion.
bool IsAscii(std::string_view text);
// UTF-16 code units of a UTF-8 text.
std::uint32_t Utf16Length(const std::string& text);
// The longest start of the text of at most `units` UTF-16 code units, cut between characters.
std::string CutToUtf16Units(const std::string& text, std::uint32_t units);

// The plain number a value column keeps of a number tag, as bits, so that the table can keep a
// row once read and give it back without reading its text again.
class PlainNumberBits {
public:
    // False when the number read from a field may depend on the number held before: a zero
    // read into a floating point zero keeps the held zero's sign.
    virtual bool Bits(std::uint64_t& bits) const = 0;
    virtual void SetBits(std::uint64_t bits) = 0;

protected:
    ~PlainNumberBits() = default;
};

class RecipeColumn {
public:
    virtual ~RecipeColumn() = default;
    virtual std::string GetTitle() const { return {}; }
    std::uint32_t GetTitleWidth() const { return Utf16Length(GetTitle()); }
    virtual const ElementKey& GetKey() const;
    virtual void LoadFromTag() {}
    virtual void ResetToDefault() {}
    virtual void StoreToTag() {}
    virtual bool DiffersFromTag() const { return false; }
    // The field's text, unpadded; false when it cannot be stored in the field's width.
    virtual bool FieldText(std::string& text) const
    {
        text.clear();
        return true;
    }
    // Right-aligned fields are padded in front.
    virtual bool RightAligned() const { return false; }
    virtual bool ParseField(const std::string&) { return false; }
    virtual void CopyFrom(const RecipeColumn&) {}
    virtual void SetProtected(bool) {}
    virtual bool IsProtected() const { return false; }
    virtual std::string GetName() const { return {}; }
    virtual void SetName(const std::string&) {}
    // The value copy and the tag of a value column; null otherwise.
    virtual TagValue* GetValue() const { return nullptr; }
    virtual TagValue* GetTag() const { return nullptr; }
    virtual bool HasTag() const { return false; }
    bool HasKey(const ElementKey& key) const { return HasTag() && GetKey() == key; }
    virtual std::int32_t GetTagId() const { return -1; }
    virtual std::uint32_t GetFieldWidth() const { return 0; }
    // The plain number of a value column of a number tag; null otherwise.
    virtual PlainNumberBits* GetPlainNumber() const { return nullptr; }

    // The source column matched by the last carrying of values by key.
    const RecipeColumn* match = nullptr;
};

class RecipeProtectionColumn final : public RecipeColumn {
public:
    std::string GetTitle() const override { return "*"; }
    bool FieldText(std::string& text) const override;
    bool ParseField(const std::string& text) override;
    void CopyFrom(const RecipeColumn& other) override { m_protected = other.IsProtected(); }
    void SetProtected(bool on) override { m_protected = on; }
    bool IsProtected() const override { return m_protected; }
    std::uint32_t GetFieldWidth() const override { return 1; }

private:
    bool m_protected = false;
};

class RecipeNameColumn final : public RecipeColumn {
public:
    RecipeNameColumn(std::uint16_t width, std::string title) : m_width(width), m_title(std::move(title)) {}
    std::string GetTitle() const override { return m_title; }
    bool FieldText(std::string& text) const override;
    bool ParseField(const std::string& text) override;
    void CopyFrom(const RecipeColumn& other) override { m_name = other.GetName(); }
    std::string GetName() const override { return m_name; }
    void SetName(const std::string& name) override { m_name = name; }
    std::uint32_t GetFieldWidth() const override { return m_width; }

private:
    std::uint16_t m_width;
    std::string m_title;
    std::string m_name;
};

// An element whose tag the project does not have: an empty field.
class RecipeMissingTagColumn final : public RecipeColumn {
public:
    explicit RecipeMissingTagColumn(const RecipeElementInfo& element) : m_element(element) {}
    const ElementKey& GetKey() const override { return m_element.key; }
    std::int32_t GetTagId() const override { return m_element.tagId; }

private:
    const RecipeElementInfo& m_element;
};

// A column with its own copy of its tag's value, which the file, the tag and the PLC exchange.
class RecipeValueColumn : public RecipeColumn {
public:
    RecipeValueColumn(const RecipeElementInfo& element, TagValue& tag);
    ~RecipeValueColumn() override;
    std::string GetTitle() const override { return m_element.name; }
    const ElementKey& GetKey() const override { return m_element.key; }
    void LoadFromTag() override;
    void ResetToDefault() override;
    void StoreToTag() override;
    bool ParseField(const std::string& text) override;
    void CopyFrom(const RecipeColumn& other) override;
    TagValue* GetValue() const override { return m_value.get(); }
    TagValue* GetTag() const override { return &m_tag; }
    bool HasTag() const override { return true; }
    std::int32_t GetTagId() const override { return m_element.tagId; }
    PlainNumberBits* GetPlainNumber() const override { return m_plain; }

protected:
    const RecipeElementInfo& m_element;
    TagValue& m_tag;
    std::unique_ptr<TagValue> m_value;
    PlainNumberBits* m_plain = nullptr;
};

// Integers and bools: decimal, right-aligned.
class RecipeTagColumn final : public RecipeValueColumn {
public:
    using RecipeValueColumn::RecipeValueColumn;
    bool DiffersFromTag() const override;
    bool FieldText(std::string& text) const override;
    bool RightAligned() const override { return true; }
    std::uint32_t GetFieldWidth() const override;
};

// Float and double: scientific, right-aligned in 14 or 25 positions.
class RecipeFloatColumn final : public RecipeValueColumn {
public:
    using RecipeValueColumn::RecipeValueColumn;
    bool DiffersFromTag() const override;
    bool FieldText(std::string& text) const override;
    bool RightAligned() const override { return true; }
    std::uint32_t GetFieldWidth() const override;
};

// Texts, bits and durations: the value's text, left-aligned in the tag's size.
class RecipeStringColumn final : public RecipeValueColumn {
public:
    RecipeStringColumn(const RecipeElementInfo& element, TagValue& tag);
    bool DiffersFromTag() const override;
    bool FieldText(std::string& text) const override;
    std::uint32_t GetFieldWidth() const override { return m_width; }

private:
    std::uint32_t m_width;
};

// The float text of the table file: 7 digits after the point and a two-digit exponent for a
// float, 17 digits and a three-digit exponent for a double.
std::string FormatRecipeFloat(double value, bool isDouble);

} // namespace Recipes
