// Background composites and sub-screen containers read from screen files through the real factory:
// the records that belong to a container go into it, the pages of a sub-screen and the page its
// tag selects, hidden pages, saved pages and the registry of containers.

#include "objects/containers/BackgroundComposite.h"
#include "objects/containers/ContainerReaders.h"
#include "objects/containers/SubScreenContainer.h"
#include "objects/shapes/ShapeReaders.h"
#include "tests/objects/support/DrawnScreenFixture.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

namespace ContainerRecords = ProjectWriter::ScreenRecords;

namespace {

constexpr uint32_t kPageRed = 0xFFFF0000u;
constexpr uint32_t kPageGreen = 0xFF00FF00u;
constexpr uint32_t kPageBlue = 0xFF0000FFu;
constexpr uint32_t kContainerBlack = 0xFF000000u;

// Both colours are opaque white, so a pixel inside the box reads 0xFFFFFFFF, which differs from
// the page colours and from the black around them.
ContainerRecords::ShapeRecord ContainerWhiteBox()
{
    ContainerRecords::ShapeRecord shape;
    shape.lineWidth = 1;
    shape.colour1.colour = {255, 255, 255, 255};
    shape.colour2.colour = {255, 255, 255, 255};
    shape.objectBytes.fill(0xFF);
    return shape;
}

class ContainersTest : public ObjectsTest::DrawnScreenTest {
protected:
    ContainersTest()
    {
        // Both sets of readers must be registered before Show, because the factory needs them to
        // turn the records into objects.
        RegisterShapeReaders(readers);
        RegisterContainerReaders(readers);
    }

    // A sub-screen of 100 x 50 at (50, 20) with pages of the given colours, each 100 x 50; its
    // range and position tags are 11 and 12.
    ProjectWriter::ObjectRecord& AddPages(std::vector<uint32_t> colours, uint32_t containerId = 77)
    {
        ContainerRecords::SubScreenRecord record;
        record.flags = 0x0010;
        record.scrollTag1 = 11;
        record.scrollTag2 = 12;
        // The rectangle holds edges, not sizes: 150 - 50 gives the width of 100 and 70 - 20 the
        // height of 50.
        ProjectWriter::ObjectRecord container = ContainerRecords::SubScreen({50, 20, 150, 70}, record);
        container.Header().objectNumber = containerId;
        for (uint32_t colour : colours) {
            // Page rectangles are relative to the container, so a page at (0, 0) appears at (50,
            // 20) on the screen.
            container.AddChild(ContainerRecords::BackgroundComposite({0, 0, 100, 50}, colour));
        }
        // The reference is to the record now held by the screen, not to the local one, so a caller
        // can still add pages to it before calling Show.
        return screen.Add(std::move(container));
    }
    SubScreenContainer& Container(std::size_t index = 0) { return Object<SubScreenContainer>(index); }
    // The index counts hidden pages too. The result is null if the child is not a composite.
    BackgroundComposite* Page(SubScreenContainer& container, std::size_t index)
    {
        return dynamic_cast<BackgroundComposite*>(container.GetContainer()->GetChild(index));
    }

    // These numbers must match scrollTag1 and scrollTag2 in AddPages, since the tests watch the
    // container through these two tags.
    TagValue* range = tags.Make(11);
    TagValue* position = tags.Make(12);
};

} // namespace

TEST_F(ContainersTest, CompositeTakesExactlyItsRecordsAndDrawsItsColourBehindThem)
{
    ProjectWriter::ObjectRecord& composite =
        screen.Add(ContainerRecords::BackgroundComposite({10, 10, 110, 60}, kPageGreen));
    composite.AddChild(ContainerRecords::Rectangle({0, 0, 20, 20}, ContainerWhiteBox()));
    composite.AddChild(ContainerRecords::Rectangle({30, 0, 50, 20}, ContainerWhiteBox()));
    screen.Add(ContainerRecords::Rectangle({150, 10, 170, 30}, ContainerWhiteBox()));
    SubscribedControl& read = Show();

    // Four records were added, but the screen owns two objects: the composite and the last
    // rectangle. The other two rectangles count as children of the composite.
    ASSERT_EQ(read.GetNumberOfChildren(), 2u);
    auto& inner = Object<BackgroundComposite>(0);
    EXPECT_EQ(inner.GetNumberOfChildren(), 2u);
    EXPECT_EQ(inner.GetTypeId(), 1024);
    EXPECT_FALSE(inner.IsPage());
    EXPECT_EQ(At(15, 15), 0xFFFFFFFFu) << "its first child, placed inside it";
    // The second child starts at 30 inside a composite placed at 10, so it covers 40 to 60 across
    // and contains x = 45. The next point, (80, 40), lies in the composite but in neither child
    // and shows its background.
    EXPECT_EQ(At(45, 15), 0xFFFFFFFFu);
    EXPECT_EQ(At(80, 40), kPageGreen);
    EXPECT_EQ(At(160, 20), 0xFFFFFFFFu) << "the third record is the screen's";
    // Just beyond the composite's right edge at 110, so its colour must not reach here.
    EXPECT_EQ(At(120, 40), kContainerBlack);
}

TEST_F(ContainersTest, SubScreenInsideACompositeShowsItsFirstPage)
{
    ProjectWriter::ObjectRecord& composite =
        screen.Add(ContainerRecords::BackgroundComposite({0, 0, 200, 120}, 0xFFFFFF));
    ContainerRecords::SubScreenRecord record;
    ProjectWriter::ObjectRecord& container = composite.AddChild(ContainerRecords::SubScreen({50, 20, 150, 70}, record));
    container.AddChild(ContainerRecords::BackgroundComposite({0, 0, 100, 50}, kPageRed));
    container.AddChild(ContainerRecords::BackgroundComposite({0, 0, 100, 50}, kPageBlue));
    screen.Add(ContainerRecords::Rectangle({150, 80, 170, 100}, ContainerWhiteBox()));
    Show();

    auto& outer = Object<BackgroundComposite>(0);
    // Nesting goes two levels deep: the composite takes the container alone, and the two page
    // records go to the container.
    ASSERT_EQ(outer.GetNumberOfChildren(), 1u);
    auto* sub = dynamic_cast<SubScreenContainer*>(outer.GetChild(0));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->PageCount(), 2u);
    EXPECT_EQ(sub->CurrentPage(), 0u);
    EXPECT_EQ(At(100, 40), kPageRed);
    EXPECT_EQ(At(160, 90), 0xFFFFFFFFu) << "the record after the composite is the screen's";
    EXPECT_TRUE(sub->NextPage());
    Draw();
    EXPECT_EQ(At(100, 40), kPageBlue);
    EXPECT_FALSE(sub->NextPage()) << "no page after the last";
}

TEST_F(ContainersTest, PositionTagSelectsThePageAndPageChangesWriteTheTags)
{
    AddPages({kPageRed, kPageGreen, kPageBlue});
    Show();
    SubScreenContainer& container = Container();
    // Three pages of 100 make 300; less the 100 in view, the largest position is 200.
    EXPECT_EQ(range->AsInt32(), 200) << "three pages in a view of one";
    EXPECT_EQ(position->AsInt32(), 0);

    Set(position, 100);
    Draw();
    EXPECT_EQ(container.CurrentPage(), 1u);
    EXPECT_EQ(At(100, 40), kPageGreen);
    // 260 lies within the third page, which spans 200 to 300. The container shows that page and
    // writes its start, 200, back to the position tag.
    Set(position, 260);
    Draw();
    EXPECT_EQ(container.CurrentPage(), 2u) << "the page that covers the position, aligned";
    EXPECT_EQ(At(51, 40), kPageBlue);
    EXPECT_EQ(position->AsInt32(), 200);

    // Page operations write the tag as well: page 0 starts at 0 and page 2 at 2 * 100 = 200.
    EXPECT_TRUE(container.FirstPage());
    EXPECT_EQ(position->AsInt32(), 0);
    EXPECT_TRUE(container.LastPage());
    EXPECT_EQ(position->AsInt32(), 200);
}

TEST_F(ContainersTest, HiddenPagesDropOutAndGotoCountsAllPages)
{
    TagValue* second = tags.Make(13, 0);
    ProjectWriter::ObjectRecord& container = AddPages({kPageRed});
    ProjectWriter::ObjectRecord hidden = ContainerRecords::BackgroundComposite({0, 0, 100, 50}, kPageGreen);
    // Ties the page to tag 13: it drops out while the tag is 0 and returns when it becomes 1. The
    // count must be set along with the entry.
    hidden.Header().itemTags[0] = 13;
    hidden.Header().itemTagCount = 1;
    container.AddChild(std::move(hidden));
    container.AddChild(ContainerRecords::BackgroundComposite({0, 0, 100, 50}, kPageBlue));
    Show();
    SubScreenContainer& sub = Container();

    EXPECT_EQ(sub.PageCount(), 3u);
    EXPECT_EQ(sub.VisibleCount(), 2u);
    EXPECT_FALSE(sub.GotoPage(1)) << "a hidden page is not shown";
    EXPECT_EQ(sub.CurrentPage(), 0u);
    // The argument is the place among all pages: 2 means the blue page, although it is only the
    // second visible one.
    EXPECT_TRUE(sub.GotoPage(2));
    Draw();
    EXPECT_EQ(At(100, 40), kPageBlue);

    // The green page returns in front of the blue one, which moves from second to third visible
    // place. The container must follow the page object and not keep the old place.
    Set(second, 1);
    EXPECT_EQ(sub.VisibleCount(), 3u);
    EXPECT_EQ(sub.CurrentPageObject(), Page(sub, 2)) << "the page shown stays shown";
    EXPECT_TRUE(sub.GotoPage(1));
    Draw();
    EXPECT_EQ(At(100, 40), kPageGreen);
}

TEST_F(ContainersTest, PageSavedWhenTheScreenIsLeftIsRestoredAsThePageItWasSavedAs)
{
    TagValue* first = tags.Make(13, 1);
    // Starts from an empty screen file on each call, so the second opening does not get two
    // containers. Replacing the file also drops its settings, hence kind and size are set again.
    auto build = [this] {
        screen = ProjectWriter::ScreenFile();
        screen.Settings().kind = 2;
        screen.Settings().rect = {0, 0, 200, 120};
        ProjectWriter::ObjectRecord& container = AddPages({});
        ProjectWriter::ObjectRecord conditional = ContainerRecords::BackgroundComposite({0, 0, 100, 50}, kPageRed);
        conditional.Header().itemTags[0] = 13;
        conditional.Header().itemTagCount = 1;
        container.AddChild(std::move(conditional));
        container.AddChild(ContainerRecords::BackgroundComposite({0, 0, 100, 50}, kPageGreen));
        container.AddChild(ContainerRecords::BackgroundComposite({0, 0, 100, 50}, kPageBlue));
    };
    build();
    SubscribedControl& before = Show();
    ASSERT_TRUE(Container().GotoPage(2));
    // Leaving counts as a forward change only while this flag is set, and it has to be set before
    // Deactivate, when the container saves its page.
    subScreens.forwardChange = true;
    before.Deactivate();
    subScreens.forwardChange = false;
    // The old container must be gone before the new one is read, because both use id 77 and the
    // registry answers with the first.
    delete &before;

    // With the red page hidden, only green and blue remain, in visible places 0 and 1. A saved
    // visible place of 2 would no longer exist; the place among all pages still finds blue.
    first->SetFromInt32(0);
    build();
    subScreens.returning = true;
    Show();
    SubScreenContainer& again = Container();
    EXPECT_EQ(again.VisibleCount(), 2u);
    EXPECT_EQ(again.CurrentPageObject(), Page(again, 2)) << "the third page, not the third visible one";
    EXPECT_EQ(At(100, 40), kPageBlue);

    // Without `returning`, the same container ignores the saved page on activation and starts at
    // its first visible page.
    subScreens.returning = false;
    shown->Deactivate();
    shown->Activate();
    EXPECT_EQ(again.CurrentPage(), 0u) << "opened anew: the first page";
}

TEST_F(ContainersTest, ContainerLeavesTheRegistryWhenDestroyed)
{
    AddPages({kPageRed}, 5);
    AddPages({kPageGreen}, 5);
    SubscribedControl& read = Show();
    ASSERT_EQ(subScreens.Find(5), &Container(0)) << "the first container with an id wins";
    // Destroys both containers. The second shares id 5, so a null result shows that it has left
    // the registry too.
    delete &read;
    EXPECT_EQ(subScreens.Find(5), nullptr);
}

TEST_F(ContainersTest, ContainerWithoutVisiblePagesIgnoresPageOperations)
{
    tags.Make(13, 0);
    ProjectWriter::ObjectRecord& container = AddPages({});
    ProjectWriter::ObjectRecord hidden = ContainerRecords::BackgroundComposite({0, 0, 100, 50}, kPageRed);
    hidden.Header().itemTags[0] = 13;
    hidden.Header().itemTagCount = 1;
    container.AddChild(std::move(hidden));
    Show();
    SubScreenContainer& sub = Container();
    EXPECT_EQ(sub.VisibleCount(), 0u);
    // The braces evaluate from left to right, so all five operations have run before the first
    // result is checked. GotoPage(0) fails as well, since page 0 exists but is hidden.
    for (bool moved : {sub.NextPage(), sub.PreviousPage(), sub.GotoPage(0), sub.FirstPage(), sub.LastPage()}) {
        EXPECT_FALSE(moved);
    }
    EXPECT_EQ(sub.NotHitTestable, 1) << "a transparent container without pages lets touches through";
}
