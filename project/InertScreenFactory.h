#pragma once
// The factory that stands in until the screen objects exist: every record of a known type id
// becomes an inert description of the object (type id, object number, rectangle, children), and
// the screen container keeps what the header gave it. Sub-screens and background composites take
// their children as the real containers do, so a screen file's structure can be read and checked
// without the GUI.

#include "project/ScreenObjectFactoryAbs.h"

#include <memory>
#include <vector>

class InertScreenObject : public ScreenObjectAbs {
public:
    InertScreenObject() = default;
    InertScreenObject(std::uint16_t typeId, std::uint32_t objectNumber, RecordRect rect)
        : m_typeId(typeId), m_objectNumber(objectNumber), m_rect(rect)
    {
    }
    InertScreenObject(const InertScreenObject&) = delete;
    InertScreenObject& operator=(const InertScreenObject&) = delete;
    // Containers nest as deep as a file's records do: released without recursion.
    ~InertScreenObject() override;

    std::uint16_t TypeId() const { return m_typeId; }
    std::uint32_t ObjectNumber() const { return m_objectNumber; }
    const RecordRect& Rect() const { return m_rect; }
    // The page a sub-screen shows once its screen is read (0 until then).
    int ShownPage() const { return m_shownPage; }
    void ShowPage(int page) { m_shownPage = page; }

    InertScreenObject& Add(std::unique_ptr<InertScreenObject> child);
    void DeleteAllChildren() { m_children.clear(); }
    const std::vector<std::unique_ptr<InertScreenObject>>& Children() const { return m_children; }

private:
    std::uint16_t m_typeId = 0;
    std::uint32_t m_objectNumber = 0;
    RecordRect m_rect;
    int m_shownPage = 0;
    std::vector<std::unique_ptr<InertScreenObject>> m_children;
};

class InertScreen : public ScreenContainerAbs {
public:
    explicit InertScreen(std::uint16_t screenId) : m_screenId(screenId) {}

    ScreenObjectAbs* ChildParent() override { return &m_root; }
    void DeleteAllChildren() override { m_root.DeleteAllChildren(); }
    void ApplyHeader(const ScreenFileHeader& header) override { m_header = header; }
    void SetTextList(std::size_t index, ItemTextList list) override;
    void SetLinkedScreens(const LinkedScreens& linked) override { m_linked = linked; }
    void SetName(std::string name) override { m_name = std::move(name); }

    std::uint16_t ScreenId() const { return m_screenId; }
    const ScreenFileHeader& Header() const { return m_header; }
    const std::vector<ItemTextList>& TextLists() const { return m_textLists; }
    const LinkedScreens& Linked() const { return m_linked; }
    const std::string& Name() const { return m_name; }
    const std::vector<std::unique_ptr<InertScreenObject>>& Children() const { return m_root.Children(); }

private:
    std::uint16_t m_screenId;
    InertScreenObject m_root;
    ScreenFileHeader m_header;
    std::vector<ItemTextList> m_textLists;
    LinkedScreens m_linked;
    std::string m_name;
};

class InertScreenFactory : public ScreenObjectFactoryAbs {
public:
    std::unique_ptr<ScreenContainerAbs> MakeScreenContainer(ScreenObjectAbs* parent, const ScreenFileHeader& header,
                                                             std::uint16_t screenId) override;
    Result Create(const ObjectRecordRead& read) override;
};
