/*
 * Splits the panel's type string at hyphens and turns the first two pieces into a family and a
 * model number. The default constructor only fetches the string; the string constructor does the
 * parsing for both. An empty string leaves the member defaults, FamilyNone and model 0.
 */
#include "services/DeviceInfo.h"

#include "platform/hwservices/HwApi.h"

#include <cstdlib>
#include <vector>

DeviceInfo::DeviceInfo() : DeviceInfo(ReadTypeString()) {}

DeviceInfo::DeviceInfo(const std::string& typeString) {
    if (typeString.empty()) {
        return;
    }
    std::string first;
    std::string second;
    SplitType(typeString, &first, &second);
    m_typeString = typeString;
    m_shortType = first + second;
    if (!first.empty()) {
        m_family = ClassifyFamily(first);
    }
    // A string with one piece, such as "Desktop", sets the family and keeps model 0.
    if (!second.empty()) {
        // Reads leading digits only: "57B" gives 57 and "B2" gives 0.
        m_model = std::atoi(second.c_str());
    }
}

std::string DeviceInfo::ReadTypeString() {
    char text[100] = {};
    if (HwApi::GetInfoString(0, text, sizeof text, nullptr) != HwApi::HWAPI_Success) {
        return {};
    }
    return text;
}

void DeviceInfo::SplitType(const std::string& text, std::string* first, std::string* second) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Stops after two pieces, so the rest is ignored. In "KR--57" the empty piece is skipped,
    // leaving "KR" and "57".
    while (start <= text.size() && pieces.size() < 2) {
        const size_t hyphen = text.find('-', start);
        const size_t end = hyphen == std::string::npos ? text.size() : hyphen;
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        if (hyphen == std::string::npos) {
            break;
        }
        start = hyphen + 1;
    }
    if (pieces.size() > 0 && first != nullptr) {
        *first = pieces[0];
    }
    if (pieces.size() > 1 && second != nullptr) {
        *second = pieces[1];
    }
}

int32_t DeviceInfo::ClassifyFamily(const std::string& first) {
    if (first == "KR") {
        return FamilyKR;
    }
    if (first == "KM") {
        return FamilyKM;
    }
    if (first == "KT") {
        return FamilyKT;
    }
    if (first == "Desktop") {
        return FamilyDesktop;
    }
    return FamilyOther;
}
