/*
 * Splits a text at its "<%n>" placeholders and joins it again with the texts the values have at
 * that moment. The parser adds literals and values to a list, and for each the list appends a part
 * that holds just an index into its literals or values. GetText walks the parts in order and each
 * looks up its own index, so those two vectors must not be reordered or shortened while parts
 * refer to them.
 */
#include "project/ItemTextList.h"

#include <algorithm>
#include <charconv>
#include <optional>

std::string LiteralTextPart::GetText(const ItemTextList& list) const { return list.Literals().at(m_index); }

std::string ValueTextPart::GetText(const ItemTextList& list) const
{
    const auto& value = list.Values().at(m_index);
    // A null definition shows as empty text.
    return value ? value->GetLabeledText() : std::string();
}

// The parts hold indexes, not pointers, so they stay right in the new list as long as literals and
// values keep their order.
ItemTextList::ItemTextList(ItemTextList&& other)
    : m_values(other.m_values), m_literals(std::move(other.m_literals)), m_parts(std::move(other.m_parts))
{
    // A moved-from vector has no guaranteed content; the clears leave the source with neither
    // literals nor parts.
    other.m_literals.clear();
    other.m_parts.clear();
}

ItemTextList& ItemTextList::operator=(ItemTextList&& other)
{
    // Without this test a self-assignment would end with the clears below emptying the list.
    if (this != &other) {
        m_parts = std::move(other.m_parts);
        m_literals = std::move(other.m_literals);
        m_values = other.m_values;
        other.m_parts.clear();
        other.m_literals.clear();
    }
    return *this;
}

ItemTextList::~ItemTextList()
{
    // Parts first, then the literals they name, then the values.
    m_parts.clear();
    m_literals.clear();
}

void ItemTextList::AddLiteral(std::string text)
{
    m_literals.push_back(std::move(text));
    m_parts.push_back(std::make_unique<LiteralTextPart>(m_literals.size() - 1));
}

void ItemTextList::AddValue(const Value& value)
{
    // Shared pointers compare by address. Adding A, B, A gives the values A, B and parts with the
    // indexes 0, 1, 0.
    auto found = std::find(m_values.begin(), m_values.end(), value);
    if (found == m_values.end()) {
        m_values.push_back(value);
        // push_back may reallocate and invalidate the iterator, so it is taken anew.
        found = m_values.end() - 1;
    }
    m_parts.push_back(std::make_unique<ValueTextPart>(static_cast<std::size_t>(found - m_values.begin())));
}

std::string ItemTextList::GetText() const
{
    std::string text;
    for (const auto& part : m_parts) {
        text += part->GetText(*this);
    }
    return text;
}

namespace {

constexpr std::string_view kOpen = "<%";
constexpr char kClose = '>';

// An unsigned decimal number with an optional sign; none for anything else.
std::optional<long long> PlaceholderNumber(std::string_view body)
{
    bool negative = false;
    // from_chars accepts no plus sign, so the sign is taken off here.
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (body.empty() || body.size() > 18) {
        // More digits than any definition index can take: still a number, never a valid index.
        if (!body.empty() && std::all_of(body.begin(), body.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return -1;
        }
        return std::nullopt;
    }
    // At most 18 characters are left, which cannot overflow a long long.
    long long number = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), number);
    if (error != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -number : number;
}

void AddPlaceholder(ItemTextList& list, std::string_view whole, std::string_view body,
                    const std::vector<ItemTextList::Value>& definitions)
{
    if (body.empty()) {
        return;
    }
    // With three definitions, "<%2>" shows the third, while "<%3>" and "<%-1>" give "N/A".
    const auto number = PlaceholderNumber(body);
    if (!number) {
        list.AddLiteral(std::string(whole));
    } else if (*number < 0 || static_cast<unsigned long long>(*number) >= definitions.size()) {
        list.AddLiteral("N/A");
    } else {
        list.AddValue(definitions[static_cast<std::size_t>(*number)]);
    }
}

} // namespace

ItemTextList ParseTextWithPlaceholders(const std::string& text, const std::vector<ItemTextList::Value>& definitions)
{
    ItemTextList list;
    const std::string_view all(text);
    std::size_t cursor = 0;
    std::size_t open = all.find(kOpen);
    while (open != std::string_view::npos) {
        if (cursor < open) {
            list.AddLiteral(std::string(all.substr(cursor, open - cursor)));
            cursor = open;
        }
        const std::size_t close = all.find(kClose, open);
        const std::size_t nextOpen = all.find(kOpen, open + 1);
        // A placeholder must close before the next one opens. In "<%a<%1>" the first does not, so
        // the cursor stays at 0 and "<%a" becomes a literal on the next round.
        if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen)) {
            // In "T=<%0>C" open is 2 and close is 5: the whole is "<%0>", the body "0", and the
            // cursor moves to 6, where the tail "C" starts.
            AddPlaceholder(list, all.substr(open, close + 1 - open), all.substr(open + 2, close - open - 2), definitions);
            cursor = close + 1;
        }
        open = nextOpen;
    }
    if (cursor < all.size()) {
        list.AddLiteral(std::string(all.substr(cursor)));
    }
    return list;
}
