#pragma once
// A screen text with placeholders, split into parts: literal strings and live values. A text of
// the project's language tables embeds a value as "<%" + definition number + ">"; the screen's
// text list defines the values, and the screen's objects show the joined parts.

#include "tags/DisplayableValue.h"

#include <memory>
#include <string>
#include <vector>

class ItemTextList;

class TextPart {
public:
    virtual ~TextPart() = default;
    // An index outside the list raises std::out_of_range.
    virtual std::string GetText(const ItemTextList& list) const = 0;
};

class EmptyTextPart : public TextPart {
public:
    std::string GetText(const ItemTextList&) const override { return {}; }
};

class LiteralTextPart : public TextPart {
public:
    explicit LiteralTextPart(std::size_t index) : m_index(index) {}
    std::size_t Index() const { return m_index; }
    std::string GetText(const ItemTextList& list) const override;

private:
    std::size_t m_index;
};

class ValueTextPart : public TextPart {
public:
    explicit ValueTextPart(std::size_t index) : m_index(index) {}
    std::size_t Index() const { return m_index; }
    std::string GetText(const ItemTextList& list) const override;

private:
    std::size_t m_index;
};

class ItemTextList {
public:
    using Value = std::shared_ptr<DisplayableValue>;

    ItemTextList() = default;
    // Handing a list on moves its literals and parts; the receiver gets its own copy of the values
    // list, sharing the value objects.
    ItemTextList(ItemTextList&& other);
    ItemTextList& operator=(ItemTextList&& other);
    ItemTextList(const ItemTextList&) = delete;
    ItemTextList& operator=(const ItemTextList&) = delete;
    ~ItemTextList();

    const std::vector<Value>& Values() const { return m_values; }
    const std::vector<std::string>& Literals() const { return m_literals; }
    const std::vector<std::unique_ptr<TextPart>>& Parts() const { return m_parts; }

    void AddLiteral(std::string text);
    // Adds the value unless the same object is already in the list, then a part showing it.
    void AddValue(const Value& value);

    // The parts joined: the text the screen shows now.
    std::string GetText() const;

private:
    std::vector<Value> m_values;
    std::vector<std::string> m_literals;
    std::vector<std::unique_ptr<TextPart>> m_parts;
};

// Splits text at its placeholders; definitions[n] is the value of placeholder n. A malformed
// placeholder becomes literal text ("<%x>" as written, "N/A" for a number without a definition);
// "<%>" adds nothing.
ItemTextList ParseTextWithPlaceholders(const std::string& text, const std::vector<ItemTextList::Value>& definitions);
