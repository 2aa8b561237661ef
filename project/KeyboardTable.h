#pragma once
// Which screen is keyboard n and how it opens (placement and six option bits). A keyboard that
// the table does not describe takes the project-wide defaults of the root.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ProjectRoot;
class ProjectStream;

class KeyboardTable {
public:
    struct KeyboardRecord {
        uint16_t screenId = 0xFFFF;
        uint16_t optionIndex = 0;
    };
    struct OptionRecord {
        uint8_t options = 0;
        uint8_t placement = 0;
    };

    explicit KeyboardTable(const ProjectRoot& defaults) : m_defaults(defaults) {}

    // Reads both record arrays (4 bytes a record). False, with `problem` saying what, when a
    // section does not lie inside the file; nothing is allocated for it then.
    bool Read(ProjectStream& stream, uint32_t optionPosition, uint16_t optionCount, uint32_t keyboardPosition,
              uint16_t keyboardCount, std::string* problem = nullptr);

    uint16_t GetScreenId(uint32_t n) const;
    uint8_t GetPlacement(uint32_t n) const;
    bool GetOption0(uint32_t n) const { return Option(n, 0); }
    bool GetOption1(uint32_t n) const { return Option(n, 1); }
    bool GetOption2(uint32_t n) const { return Option(n, 2); }
    bool GetOption3(uint32_t n) const { return Option(n, 3); }
    bool GetOption4(uint32_t n) const { return Option(n, 4); }
    bool GetOption5(uint32_t n) const { return Option(n, 5); }

private:
    // The option record of keyboard n, or null when the keyboard takes the defaults.
    const OptionRecord* Options(uint32_t n) const;
    bool Option(uint32_t n, unsigned bit) const;

    const ProjectRoot& m_defaults;
    uint32_t m_optionCount = 0;
    uint32_t m_keyboardCount = 0;
    std::vector<OptionRecord> m_options;
    std::vector<KeyboardRecord> m_keyboards;
};
