// Pictures read from screen files through the screen object factory (animated pictures, value
// and input pictures), value pictures showing the page of their tag's value range as the tag
// and its limit tags change, and an animated picture drawn on the headless display.

#include "tests/objects/actions/ButtonsTestSupport.h"
#include "tests/objects/pictures/PictureSupport.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/pictures/AnimatedPicture.h"
#include "objects/pictures/AnimatedPictureObject.h"
#include "objects/pictures/ImagePlayer.h"
#include "objects/pictures/PictureFileCheck.h"
#include "objects/pictures/PictureItemReader.h"
#include "objects/pictures/PictureReaders.h"
#include "objects/pictures/ValuePicture.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "objects/text/PageTextTarget.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIEvent.h"
#include "platform/kit/CGUIResourceFileHandler.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/image/CGUIImageCache.h"
#include "platform/os/DeviceConfig.h"
#include "platform/os/Tick.h"
#include "project/ControlDefaults.h"
#include "project/ScreenDeserializer.h"
#include "rendering/ModuleVRN.h"
#include "rendering/RendererInstall.h"
#include "rendering/RendererModel.h"
#include "shell/ProjectStream.h"
#include "shell/WindowWin.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "tags/StandAloneValues.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "tests/fixtures/HeadlessWindow.h"
#include "tests/gui/GuiTestFactory.h"
#include "project/ProjectRoot.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

namespace Records = ProjectWriter::ScreenRecords;

namespace {

using namespace ObjectsTest;
using PictureTest::TableImages;

ProjectWriter::PixelRect PictureBox(int16_t x, int16_t y, int16_t size = 20)
{
    // Gives right and bottom as position plus size. The sums are of type int, and the braces
    // accept them as int16_t only with the casts.
    return {x, y, static_cast<int16_t>(x + size), static_cast<int16_t>(y + size)};
}

// Reads a written screen through the real factory with the picture readers.
class PictureReadTest : public ::testing::Test {
protected:
    // The readers are registered before a test reads a screen, since the factory finds the reader
    // for a record in this table.
    PictureReadTest()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        RegisterPictureReaders(readers);
        screen.Settings().kind = 1;
    }
    ~PictureReadTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Builds the screen as it stands now, writes it over the file of the previous call and reads
    // it back. The caller owns the result. It is null when no container came out or when it is of
    // another class, so tests assert it before use.
    std::unique_ptr<SubscribedControl> Read()
    {
        const std::string path = (dir.Path() / "Screen_1.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        EXPECT_TRUE(stream.Open(path));
        ObjectReadEnvironment environment;
        // The objects read keep using the fixture's image table, so a test lets them go before the
        // fixture ends.
        environment.images = &images;
        environment.projectRoot = projectRoot;
        ScreenObjectFactory factory(readers, environment);
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 3, ScreenDeserializer::kAnyKind);
        EXPECT_TRUE(reader.Read(stream));
        auto container = reader.TakeContainer();
        return std::unique_ptr<SubscribedControl>(dynamic_cast<SubscribedControl*>(container.release()));
    }

    // Returns null both for an index past the last child and for a child of another class, so one
    // check for null covers the number and the type.
    template <class T>
    static T* Child(SubscribedControl& read, uint32_t index)
    {
        return index < read.GetNumberOfChildren() ? dynamic_cast<T*>(read.GetChild(index)) : nullptr;
    }

    TagTable tags;
    RecordingServices services;
    // The project the pictures are read for; none unless a test gives one.
    ProjectRoot* projectRoot = nullptr;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    TableImages images;
    ObjectReaderTable readers;
    ProjectWriter::ScreenFile screen;
};

TEST_F(PictureReadTest, AnimatedPictureRecordMakesTheElementItsStyleAsksFor)
{
    struct Case {
        bool imagePlayer;
        uint32_t flags;
        uint8_t kind;
        bool touchable;
    };
    // The image player flag of the style selects the element's class, and bit 0 of the record's
    // flags makes the object touchable. The two are independent of each other.
    for (const Case c : {Case{false, 0, PictureElement::kAnimatedPictureKind, false},
                         Case{false, 1, PictureElement::kAnimatedPictureKind, true},
                         Case{true, 0, PictureElement::kImagePlayerKind, false}}) {
        SCOPED_TRACE(testing::Message() << "player " << c.imagePlayer << " flags " << c.flags);
        // A new file for each case: Add() appends, and with the fixture's screen the record of the
        // first case would stay child 0.
        ProjectWriter::ScreenFile file;
        file.Settings().kind = 1;
        ProjectWriter::ControlStyle style;
        style.image1 = 3;
        style.image2 = 4;
        // The first byte sets the blink flag, the third is the scale mode 2 and the fourth the
        // alignment 6. Image numbers in a record are 100 lower than in the style: 3 is read as 103
        // and 4 as 104.
        style.styleBytes = {0x02, 0, 2, 6};
        style.imagePlayer = c.imagePlayer;
        style.styleWordC = 5;
        file.Add(Records::AnimatedPicture(PictureBox(10, 10), c.flags, style));
        screen = file;
        const auto read = Read();
        ASSERT_TRUE(read);
        auto* picture = Child<AnimatedPictureObject>(*read, 0);
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->Element(), nullptr);
        EXPECT_EQ(picture->Element()->Kind(), c.kind);
        EXPECT_EQ(picture->IsTouchable(), c.touchable);
        EXPECT_EQ(picture->NotHitTestable, c.touchable ? 0 : 1) << "touches pass to what lies below";
        const PictureStyle& decoded = picture->Element()->Style();
        EXPECT_EQ(decoded.image, 103);
        EXPECT_EQ(decoded.image2, 104);
        EXPECT_TRUE(decoded.Has(PictureStyle::kImageBlinks));
        EXPECT_EQ(decoded.scaleMode, 2);
        EXPECT_EQ(decoded.alignment, 6);
        EXPECT_EQ(decoded.loopCount, 5);
        EXPECT_EQ(decoded.runTag, -1) << "the default style word names no run tag";
        EXPECT_EQ(picture->Common().GetTypeId(), 8);
    }
}

TEST_F(PictureReadTest, ValueAndInputPictureRecordsMakeTheirClasses)
{
    tags.Make(1, 5);
    // The class of a value picture follows from the type of its tag's value: the 16 bit unsigned
    // tag 2 gives ValuePictureUnsigned16, the Boolean tag 3 ValuePictureBool and tag 1 the signed
    // class. The tags must therefore be in the registry before the screen is read.
    TagRegistry::Instance().SetValue(2, TagRegistry::ValueWord::Owned(MakeNumericValueU16(7)));
    TagRegistry::Instance().SetValue(3, TagRegistry::ValueWord::Owned(MakeNumericValueBool(true)));
    screen.Add(Records::ValuePicture(PictureBox(0, 0), {1, 1, 0, 0, 0}, false, 2, {{}, {}, {}}));
    screen.Add(Records::ValuePicture(PictureBox(0, 30), {2, 0, 0, 0, 0}, true, 2, {{}, {}, {}}));
    screen.Add(Records::ValuePicture(PictureBox(0, 60), {3, 0, 0, 0, 0}, false, 2, {{}, {}, {}}));
    // The tag number 0xFFFFFFFF means no tag. The record is read but makes no child, so the input
    // picture after it becomes child 3 and not child 4.
    screen.Add(Records::ValuePicture(PictureBox(0, 90), {0xFFFFFFFF, 0, 0, 0, 0}, false, 2, {{}, {}, {}}));
    screen.Add(Records::InputPicture(PictureBox(30, 0), 1, 4, 2, {{}}));

    const auto read = Read();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetNumberOfChildren(), 4u) << "a value picture without a tag makes no object";
    auto* signedPicture = Child<ValuePictureSigned>(*read, 0);
    ASSERT_NE(signedPicture, nullptr);
    EXPECT_EQ(signedPicture->ValueTag(), TagRegistry::Instance().Find(1));
    EXPECT_EQ(signedPicture->Common().ItemCount(), 0u) << "item kind 2 gives a value picture no items";
    EXPECT_TRUE(signedPicture->Common().HasHelper());
    EXPECT_NE(Child<ValuePictureUnsigned16>(*read, 1), nullptr);
    // The third argument of the record is true for this picture alone; it is written with another
    // record type and read as type 1005.
    EXPECT_EQ(Child<ValuePicture>(*read, 1)->Common().GetTypeId(), 1005);
    EXPECT_NE(Child<ValuePictureBool>(*read, 2), nullptr);
    auto* input = Child<InputPicture>(*read, 3);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->KeyboardScreen(), InputPicture::kNoKeyboard) << "no keyboard table: no keyboard";
    EXPECT_EQ(input->NotHitTestable, 1) << "without a keyboard the picture takes no touches";
}

// A text item of a page that keeps what it is given.
class PageText final : public BoundItem, public PageTextTarget {
public:
    // Two base classes: as a bound item it takes its place on a page, and as a text target it
    // receives the value's text.
    explicit PageText(ScreenObjectCommon* owner) : BoundItem(owner, false) {}
    bool Draw(ObjectCanvas&) override { return false; }
    bool IsText() const override { return true; }
    void SetText(const std::string& t) override
    {
        text = t;
        // Counts calls and not changes, so a test can tell that the same text was set again or
        // that nothing was set.
        ++sets;
    }
    std::string text;
    int sets = 0;
};

// Fills the image place of a page. It draws nothing, because these tests look at the page number
// and the text.
class PageImage final : public BoundItem {
public:
    explicit PageImage(ScreenObjectCommon* owner) : BoundItem(owner, false) {}
    bool Draw(ObjectCanvas&) override { return false; }
};

class ValuePictureTest : public ::testing::Test {
public:
    ValuePictureTest() : root(nullptr, CGUIRect(0, 0, 800 * kPx, 600 * kPx)) {}

    // A picture of the tag with `pages` pages of an image and a text.
    template <class T>
    ValuePicture& Make(TagValue* tag, uint32_t pages)
    {
        // A box of 20 x 20 kit units at the origin, as left and top keep their defaults. T decides
        // in which type the value is compared with its limits.
        ObjectHeader header;
        header.typeId = 1004;
        header.right = 20;
        header.bottom = 20;
        auto* picture = new ValuePictureOf<T>(&root, &binder, header, new DisplayableValue(tag, 0, nullptr, 0, 0));
        // Two items make a page, so items 0 and 1 are page 0 and items 2 and 3 page 1. The image
        // is added before the text in each pass to keep that order.
        picture->Common().SetPageSize(2);
        // The pointers belong to the picture made by the previous call, so they are dropped before
        // the new texts are added. They stay valid only as long as the picture does.
        texts.clear();
        for (uint32_t i = 0; i < pages; ++i) {
            picture->Common().AddBoundItem(std::make_unique<PageImage>(&picture->Common()));
            auto text = std::make_unique<PageText>(&picture->Common());
            texts.push_back(text.get());
            picture->Common().AddBoundItem(std::move(text));
        }
        // The helper comes after the items, and calling it once chooses the first page and sets
        // its text. A test therefore starts with one text already set on the page shown.
        picture->Common().SetHelper(std::make_unique<ValuePictureHelper>(*picture));
        picture->Common().CallHelper();
        return *picture;
    }

    TagTable tags;
    RecordingServices services;
    DirectBinder binder;
    CGUICompositeObject root;
    std::vector<PageText*> texts;
};

template <class T>
TagValue* LimitedTag(T value, T low, T high)
{
    // The plain pointer is taken before the registry receives the value and stays usable while the
    // value is registered. Every call uses tag 20 again, so a picture on the former value has to
    // be deleted before the next call.
    auto owned = std::make_unique<NumericValue<T>>(value);
    owned->SetLowLimit(low);
    owned->SetHighLimit(high);
    TagValue* tag = owned.get();
    TagRegistry::Instance().SetValue(20, TagRegistry::ValueWord::Owned(std::move(owned)));
    return tag;
}

TEST_F(ValuePictureTest, PageFollowsTheValueAgainstItsLimitsInTheClassType)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        // A function and not a ready picture, because making one replaces tag 20 and the list of
        // texts. It must run when its case is due and not while the table is filled.
        std::function<ValuePicture&(ValuePictureTest&)> make;
        uint32_t page;
    };
    // Page 0 is for a value above the high limit, page 1 for one within the limits and page 2 for
    // one below the low limit. The limits themselves lie within. 2147483648 would be negative as a
    // signed number and land on page 2. NaN is neither above nor below, so it gives page 1.
    const Case cases[] = {
        {"equal to the high limit",
         [](ValuePictureTest& t) -> ValuePicture& { return t.Make<int32_t>(LimitedTag<int32_t>(10, 0, 10), 3); }, 1},
        {"one above the high limit",
         [](ValuePictureTest& t) -> ValuePicture& { return t.Make<int32_t>(LimitedTag<int32_t>(11, 0, 10), 3); }, 0},
        {"equal to the low limit",
         [](ValuePictureTest& t) -> ValuePicture& { return t.Make<int32_t>(LimitedTag<int32_t>(0, 0, 10), 3); }, 1},
        {"one below the low limit",
         [](ValuePictureTest& t) -> ValuePicture& { return t.Make<int32_t>(LimitedTag<int32_t>(-1, 0, 10), 3); }, 2},
        {"unsigned 16 bit 65535 over 65534",
         [](ValuePictureTest& t) -> ValuePicture& {
             return t.Make<uint16_t>(LimitedTag<uint16_t>(65535, 0, 65534), 3);
         },
         0},
        {"unsigned 32 bit compares unsigned",
         [](ValuePictureTest& t) -> ValuePicture& {
             return t.Make<uint32_t>(LimitedTag<uint32_t>(2147483648u, 0, 1), 3);
         },
         0},
        {"NaN lies within",
         [nan](ValuePictureTest& t) -> ValuePicture& { return t.Make<float>(LimitedTag<float>(nan, 0, 1), 3); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValuePicture& picture = c.make(*this);
        EXPECT_EQ(picture.Common().CurrentPage(), c.page);
        EXPECT_EQ(texts[c.page]->sets, 1) << "the shown page takes the value's text";
        // The picture goes before the next case puts another value under tag 20.
        delete &picture;
    }
}

TEST_F(ValuePictureTest, TagChangesMoveThePageAndItsText)
{
    TagValue* tag = LimitedTag<int32_t>(5, 0, 10);
    ValuePicture& picture = Make<int32_t>(tag, 3);
    ASSERT_EQ(picture.Common().CurrentPage(), 1u);
    EXPECT_EQ(texts[1]->text, "5");

    tag->SetFromInt32(12);
    // The tag change waits among the GUI calls, so the page and the text are checked only after
    // these have run. 12 is above 10 and gives page 0; -4 is below 0 and gives page 2.
    RunGuiCalls();
    EXPECT_EQ(picture.Common().CurrentPage(), 0u);
    EXPECT_EQ(texts[0]->text, "12");

    tag->SetFromInt32(-4);
    RunGuiCalls();
    EXPECT_EQ(picture.Common().CurrentPage(), 2u);
    EXPECT_EQ(texts[2]->text, "-4");
    delete &picture;
}

TEST_F(ValuePictureTest, AFieldGreyedByItsStateFollowsItsTagAndAHiddenOneCatchesUpWhenShown)
{
    TagValue* tag = LimitedTag<int32_t>(5, 0, 10);
    ValuePicture& picture = Make<int32_t>(tag, 3);
    picture.SetDisabled(true);
    tag->SetFromInt32(7);
    RunGuiCalls();
    EXPECT_EQ(texts[1]->text, "7") << "disabled, not hidden: the value goes on";
    picture.SetDisabled(false);
    EXPECT_EQ(texts[1]->text, "7") << "enabled again it shows the tag's value";

    picture.SetInvisible(true);
    tag->SetFromInt32(8);
    RunGuiCalls();
    EXPECT_EQ(texts[1]->text, "7") << "a hidden field waits";
    picture.SetInvisible(false);
    // Called here by hand: the helper compares the tag again and brings the 8 that arrived while
    // the picture was hidden.
    picture.Common().CallHelper();
    EXPECT_EQ(texts[1]->text, "8");
    delete &picture;
}

TEST_F(ValuePictureTest, WithoutAPageForTheRangeThePageStaysAndItsTextFollowsTheValue)
{
    TagValue* tag = LimitedTag<int32_t>(5, 0, 10);
    // Two pages cover above and within. -3 asks for page 2, which does not exist, so page 1 stays
    // and still gets the new text.
    ValuePicture& picture = Make<int32_t>(tag, 2);
    ASSERT_EQ(picture.Common().CurrentPage(), 1u);

    tag->SetFromInt32(-3);
    RunGuiCalls();
    EXPECT_EQ(picture.Common().CurrentPage(), 1u) << "there is no page 2";
    EXPECT_EQ(texts[1]->text, "-3") << "the page shown must not keep a value the tag no longer has";
    delete &picture;
}

TEST_F(ValuePictureTest, HighAndLowLimitTagsEvaluateAgainButMaximumAndMinimumDoNot)
{
    TagValue* low = tags.Make(2, 0);
    TagValue* maximum = tags.Make(3, 100);
    auto owned = std::make_unique<NumericValue<int32_t>>(5);
    auto& limits = owned->GetLimits();
    // A limit slot names a tag in place of a fixed number. The low limit starts at 0 from tag 2
    // and the maximum at 100 from tag 3, while the high limit is the fixed 10, so 5 starts on page
    // 1.
    limits[NumericValueBase<int32_t>::SlotLowLimit] = {0, low, true};
    limits[NumericValueBase<int32_t>::SlotMaximum] = {0, maximum, true};
    owned->SetHighLimit(10);
    TagValue* tag = owned.get();
    TagRegistry::Instance().SetValue(20, TagRegistry::ValueWord::Owned(std::move(owned)));

    ValuePicture& picture = Make<int32_t>(tag, 3);
    ASSERT_EQ(picture.Common().CurrentPage(), 1u);
    // The binder is new in this test and has served this one picture, so its count is the number
    // of bindings that deleting the picture has to undo.
    const int boundBefore = binder.bound;

    low->SetFromInt32(8);
    RunGuiCalls();
    EXPECT_EQ(picture.Common().CurrentPage(), 2u) << "5 is now below the low limit";

    // The number of texts set is compared, not the page: 5 would stay on page 2 anyway, but an
    // evaluation would set the text again.
    const int sets = texts[2]->sets;
    maximum->SetFromInt32(50);
    RunGuiCalls();
    EXPECT_EQ(texts[2]->sets, sets) << "the maximum does not decide the page";

    delete &picture;
    EXPECT_EQ(binder.unbound, boundBefore) << "value tag and both limit tags are let go";
}

// A rendering module on a headless display of 64 x 48 pixels.
void ResetPictureKit()
{
    // The kit keeps these as single shared instances. Queued commands, cached images, registered
    // images and open resource files are dropped together so that none of them carries over into
    // the next case. Image ids handed out earlier must not be used afterwards.
    CGUICommandHandler::GetInstance().Clear();
    CGUIImageCache::Delete();
    CGUIResourceManager::GetInstance().Reset();
    CGUIResourceFileHandler::GetInstance().Clear();
}

// A solid red 4 x 4 picture file, registered with the kit.
int32_t RedPictureFile(const std::filesystem::path& folder)
{
    // Cairo counts references: destroying the context leaves the surface usable for writing the
    // file, and the surface is released after that. The returned id is the kit's own and lasts
    // until the resource manager is reset.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const std::string path = (folder / "red.png").string();
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return CGUIResourceManager::GetInstance().RegisterImage(path);
}

TEST_F(PictureReadTest, PictureIsDrawnOnTheHeadlessDisplay)
{
    constexpr uint32_t kRed = 0xFFFF0000;
    constexpr uint32_t kGreen = 0xFF00FF00;
    struct Case {
        const char* what;
        uint8_t scaleMode;
        uint32_t at12, at20;
    };
    // The object covers 10 to 30 in both directions. At natural size the 4 x 4 image is centred at
    // 18 to 22, so (12, 12) shows the green background and (20, 20) the red image. Stretched, the
    // image covers both points.
    for (const Case c : {Case{"natural size, centred on the background", 0, kGreen, kRed},
                         Case{"stretched over the area", 1, kRed, kRed}}) {
        SCOPED_TRACE(c.what);
        ResetPictureKit();
        auto module = std::make_unique<Rnd::ModuleVRN>(std::make_shared<TestSupport::HeadlessWindow>(64, 48), ControlDefaults(),
                                                       false);
        // Registered after the reset, which would drop it. The table's key is the record's image
        // number 3 here, while sizes and animations are entered with 100 added.
        images.kitIds[3] = RedPictureFile(dir.Path());
        images.useKit = true;
        ProjectWriter::ScreenFile file;
        file.Settings().kind = 1;
        ProjectWriter::ControlStyle style;
        style.image1 = 3;
        style.styleBytes = {0, 0, c.scaleMode, 5};
        style.colour1 = {0, 255, 0, 255};
        file.Add(Records::AnimatedPicture(PictureBox(10, 10), 0, style));
        screen = file;
        {
            // The inner scope deletes the screen before the rendering module and the kit's images
            // go.
            const auto read = Read();
            ASSERT_TRUE(read);
            auto* picture = Child<AnimatedPictureObject>(*read, 0);
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(picture->DoDraw());
            eGML_Screen* pixels = Rnd::GetRendererModel()->GetScreenBitmap();
            EXPECT_EQ(pixels->GetPixel(12, 12), c.at12);
            EXPECT_EQ(pixels->GetPixel(20, 20), c.at20);
            // (8, 8) lies two pixels before the object's corner and (31, 31) just past the
            // opposite one, so background or image drawn beyond the box would be seen.
            EXPECT_NE(pixels->GetPixel(8, 8), kGreen) << "nothing outside the object";
            EXPECT_NE(pixels->GetPixel(31, 31), kRed);
        }
        module.reset();
        ResetPictureKit();
    }
}

} // namespace

namespace {

// Item pages as the item page reader meets them: control styles one after the other (kind 6
// holds two a page), each made into the element its flags ask for; a record cut short makes none.
TEST_F(PictureReadTest, PictureItemsBecomeTheElementTheirStyleAsksFor)
{
    ProjectWriter::ByteBuffer bytes;
    ProjectWriter::ControlStyle animated;
    animated.image1 = 2;
    animated.colour3 = {7, 0, 0, 0}; // run tag 7
    // A copy, so the player carries the same run tag 7 as the animated picture. This lets the
    // count of bindings below show which of the two observes it.
    ProjectWriter::ControlStyle player = animated;
    player.imagePlayer = true;
    // The two bits are kStopKeepsFrame and kRunWhileTrue, checked one by one below.
    player.pictureFlags = 0x06;
    player.styleWordC = 3;
    images.animations[102] = {{201}, {100}};
    ProjectWriter::PutControlStyle(bytes, 0, animated);
    ProjectWriter::PutControlStyle(bytes, ProjectWriter::ControlStyle::kSize, player);
    std::vector<uint8_t> file = bytes.Take();
    // The resize adds 20 zero bytes, less than a whole style, so the third read meets the end of
    // the file inside a record.
    file.resize(file.size() + 20); // a third record that ends early
    const auto path = dir.Path() / "items";
    ProjectWriter::WriteFileBytes(path, file);
    ProjectStream stream;
    ASSERT_TRUE(stream.Open(path.string()));

    CGUICompositeObject root(nullptr, CGUIRect(0, 0, 100 * kPx, 100 * kPx));
    DirectBinder binder;
    tags.Make(7, 1);
    auto* owner = new ScreenObjectBase(&root, &binder);
    ObjectReadEnvironment environment;
    environment.images = &images;

    // Each call reads one style from where the last one ended, so the order of the calls decides
    // which record is read. The caller owns the result. Both items are declared after the root and
    // the binder and are destroyed before them.
    std::unique_ptr<BoundItem> first(ReadPictureItem(stream, owner->Common(), environment));
    std::unique_ptr<BoundItem> second(ReadPictureItem(stream, owner->Common(), environment));
    auto* picture = dynamic_cast<AnimatedPicture*>(first.get());
    auto* animation = dynamic_cast<ImagePlayer*>(second.get());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(picture->Style().image, 102);
    EXPECT_EQ(animation->Style().loopCount, 3);
    EXPECT_TRUE(animation->Style().HasPictureFlag(PictureStyle::kStopKeepsFrame));
    EXPECT_TRUE(animation->Style().HasPictureFlag(PictureStyle::kRunWhileTrue));
    EXPECT_EQ(animation->Style().runTag, 7);
    EXPECT_EQ(animation->FrameCount(), 1u);
    EXPECT_EQ(binder.bound, 1) << "only the player observes its run tag";
    EXPECT_EQ(ReadPictureItem(stream, owner->Common(), environment), nullptr);
}

} // namespace

namespace {

TEST_F(ValuePictureTest, PressingAnInputPictureOpensItsKeyboardOrEndsTheEntryInProgress)
{
    // The pictures get the address of this local recorder, while the root lives on in the fixture.
    // Both pictures are therefore deleted at the end of the test and not left to the root.
    ButtonsTest::RecordingActionScreens keyboards;
    TagValue* tag = tags.Make(4, 9);
    ObjectHeader header;
    header.typeId = 1010;
    header.touchByte = 1;
    header.right = 20;
    header.bottom = 20;
    auto* value = new DisplayableValue(tag, 0, nullptr, 0, 0);
    auto* picture = new InputPicture(&root, &binder, header, value, 300);
    PictureKeyboard opening;
    opening.screenId = 300;
    opening.options.placement = 4;
    opening.options.option1 = 1;
    // The release action is what opens the keyboard. It is given the picture, the recorder and the
    // options, which must arrive unchanged.
    picture->SetReleaseAction(std::make_unique<ValueImageExtra>(picture, &keyboards, opening));

    EXPECT_TRUE(picture->DoClick(5 * kPx, 5 * kPx));
    ASSERT_EQ(keyboards.calls, (std::vector<std::string>{"keyboard 300"})) << "one click, one keyboard";
    EXPECT_EQ(keyboards.lastOptions, opening.options);
    EXPECT_EQ(keyboards.lastValue, value);
    EXPECT_TRUE(picture->Common().IsSelected()) << "the keyboard opened on the picture itself";

    // The picture is still selected from the first click, so this click ends the entry and does
    // not start another.
    picture->DoClick(5 * kPx, 5 * kPx);
    EXPECT_EQ(keyboards.calls, (std::vector<std::string>{"keyboard 300", "close keyboard 0 1156 65535"}))
        << "no second keyboard while the entry is in progress: the second press cancels it";

    // The value's text follows the tag on the page shown.
    picture->Common().SetPageSize(2);
    picture->Common().AddBoundItem(std::make_unique<PageImage>(&picture->Common()));
    auto shown = std::make_unique<PageText>(&picture->Common());
    PageText* text = shown.get();
    picture->Common().AddBoundItem(std::move(shown));
    picture->Common().SetHelper(std::make_unique<InputPictureHelper>(*picture));
    tag->SetFromInt32(42);
    RunGuiCalls();
    EXPECT_EQ(text->text, "42");

    auto* without = new InputPicture(&root, &binder, header, new DisplayableValue(tag, 6, nullptr, 0, 4),
                                     InputPicture::kNoKeyboard);
    // The release action is set here too, so it is the missing keyboard number that refuses the
    // click. The recorder still holds the two calls of the first picture.
    without->SetReleaseAction(std::make_unique<ValueImageExtra>(without, &keyboards, PictureKeyboard{}));
    EXPECT_EQ(without->NotHitTestable, 1);
    EXPECT_FALSE(without->DoClick(5 * kPx, 5 * kPx));
    EXPECT_EQ(keyboards.calls.size(), 2u);
    delete without;
    delete picture;
}

} // namespace

namespace {

TEST_F(PictureReadTest, TouchablePicturePansUnderTheFingerAndZoomsAtADoubleClick)
{
    images.sizes[103] = {200, 100};
    ProjectWriter::ControlStyle style;
    style.image1 = 3;
    style.styleBytes = {0, 0, 0, 5}; // natural size: the 200 x 100 image is larger than its area
    screen.Add(Records::AnimatedPicture({0, 0, 100, 50}, 1, style));
    screen.Add(Records::AnimatedPicture({0, 60, 100, 110}, 0, style));
    const auto read = Read();
    ASSERT_TRUE(read);
    auto* touchable = Child<AnimatedPictureObject>(*read, 0);
    auto* still = Child<AnimatedPictureObject>(*read, 1);
    ASSERT_NE(touchable, nullptr);
    ASSERT_NE(still, nullptr);
    // The first draw sets the view. Before it there is no shown part of the image that a drag
    // could move.
    touchable->DoDraw();
    still->DoDraw();
    auto* picture = dynamic_cast<AnimatedPicture*>(touchable->Element());
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->View(), CGUIRect::FromPixels(0, 0, 100, 50));

    // The view moves against the finger: 3.5 pixels to the left make three whole steps to the
    // right, and the half pixel is left out. Natural size means a zoom factor of 1.0, hence one
    // pixel a step. The opposite drag is cut to three steps in the same way and returns to the
    // start.
    EXPECT_TRUE(touchable->DoDrag(-(3 * kPx + kPx / 2), -2 * kPx, 0, 0));
    EXPECT_EQ(picture->View(), CGUIRect::FromPixels(3, 2, 103, 52)) << "3 steps right, 2 down, each one pixel";
    EXPECT_TRUE(touchable->DoDrag(3 * kPx + kPx / 2, 2 * kPx, 0, 0));
    EXPECT_EQ(picture->View(), CGUIRect::FromPixels(0, 0, 100, 50));
    EXPECT_FALSE(still->DoDrag(-10 * kPx, -10 * kPx, 0, 0)) << "without the touch flag nothing pans";
    EXPECT_FALSE(still->OnDoubleClick(10 * kPx, 70 * kPx));
    EXPECT_FALSE(still->DoClick(10 * kPx, 70 * kPx)) << "the touch goes to what lies below";

    EXPECT_TRUE(touchable->OnDoubleClick(50 * kPx, 25 * kPx));
    // The double click only starts the animation; the zoom itself would follow on the timer. The
    // touch comes before any tick and ends it.
    EXPECT_TRUE(picture->IsAnimationTimerRunning());
    touchable->OnButtonDown(50 * kPx, 25 * kPx);
    EXPECT_FALSE(picture->IsAnimationTimerRunning()) << "a touch stops the zoom animation";
}

TEST_F(PictureReadTest, PictureRecordsCutShortMakeTheScreenUnreadable)
{
    // Types 8, 1004 and 1010 are the animated picture, the value picture and the input picture.
    // Three bytes are too few for any of their records. The reader then fails the whole screen and
    // does not skip the object.
    for (uint16_t type : {uint16_t{8}, uint16_t{1004}, uint16_t{1010}}) {
        SCOPED_TRACE(type);
        ProjectWriter::ScreenFile file;
        file.Settings().kind = 1;
        file.Add(Records::Raw(type, PictureBox(0, 0), {1, 2, 3}));
        screen = file;
        const std::string path = (dir.Path() / "Short.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        ASSERT_TRUE(stream.Open(path));
        ObjectReadEnvironment environment;
        environment.images = &images;
        ScreenObjectFactory factory(readers, environment);
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 3, ScreenDeserializer::kAnyKind);
        EXPECT_FALSE(reader.Read(stream));
    }
}

} // namespace

namespace {

TEST_F(PictureReadTest, FlingGlidesSlowerEachFrameUntilItStops)
{
    // The scope is opened before the tick is faked, so the override is bound to this test. The
    // fixture has no fake tick of its own.
    Os::TickOverrideScope tick;
    Os::SetFakeTick(1000);
    // With 2000 pixels in a window of 100 there are 1900 left to glide over, so the fling ends by
    // slowing down and not at the edge of the image.
    images.sizes[103] = {2000, 100};
    ProjectWriter::ControlStyle style;
    style.image1 = 3;
    style.styleBytes = {0, 0, 0, 5};
    screen.Add(Records::AnimatedPicture({0, 0, 100, 50}, 1, style));
    const auto read = Read();
    ASSERT_TRUE(read);
    auto* touchable = Child<AnimatedPictureObject>(*read, 0);
    ASSERT_NE(touchable, nullptr);
    touchable->DoDraw();
    auto* picture = dynamic_cast<AnimatedPicture*>(touchable->Element());
    ASSERT_NE(picture, nullptr);

    // A flick value of 70 pixels gives a starting speed of 10. Direction 4 moves the view to the
    // right, so the left edge grows.
    ASSERT_TRUE(touchable->StartFling(4, 70 * kPx));
    EXPECT_EQ(touchable->FlingSpeed(), 10 * kPx);
    std::vector<int32_t> lefts;
    // Each round is one timer period of 16 ms. The limit of 200 rounds ends the loop if the fling
    // does not stop by itself.
    for (int frame = 0; frame < 200 && touchable->IsAnimationTimerRunning(); ++frame) {
        Os::AdvanceFakeTick(16);
        CGUITimer::GetInstance().Process();
        lefts.push_back(picture->View().x1 / kPx);
    }
    ASSERT_GE(lefts.size(), 2u);
    // The first frame moves 2 pixels. The second would move 1.9, of which one whole pixel counts,
    // so the left edge goes from 2 to 3 and not to 4.
    EXPECT_EQ(lefts[0], 2) << "speed 10 moves 2 pixels";
    EXPECT_EQ(lefts[1], 3) << "then 1.9: one whole step";
    EXPECT_FALSE(touchable->IsAnimationTimerRunning()) << "the fling ends once its speed is below 1";
    Os::SetFakeTick(std::nullopt);
}

TEST_F(PictureReadTest, TwoPinchingFingersZoomThePictureAndHoldItsPanningAndAFlickGlides)
{
    images.sizes[103] = {200, 100};
    ProjectWriter::ControlStyle style;
    style.image1 = 3;
    style.styleBytes = {0, 0, 0, 5};
    screen.Add(Records::AnimatedPicture({0, 0, 100, 50}, 1, style));
    const auto read = Read();
    ASSERT_TRUE(read);
    auto* touchable = Child<AnimatedPictureObject>(*read, 0);
    ASSERT_NE(touchable, nullptr);
    touchable->DoDraw();
    auto* picture = dynamic_cast<AnimatedPicture*>(touchable->Element());
    ASSERT_NE(picture, nullptr);
    // The event carries the address of a record as a number. A deque leaves its elements where
    // they are when another is appended; a vector could move them.
    std::deque<CGUIGestureRecord> gestures;
    // Phase 1 is a pinch with the distance between the fingers. Phase 2 is a flick, which uses
    // count as the direction and value as the length in pixels.
    const auto deliver = [&](int32_t phase, int32_t distance, int32_t count = 0, int32_t value = 0) {
        gestures.push_back({50, 25, distance, count, value, 0, phase});
        return touchable->DoUserEvent(CGUIUserEvent(reinterpret_cast<intptr_t>(&gestures.back())));
    };

    touchable->BeginGesture();
    EXPECT_TRUE(deliver(1, 100)) << "the first step is the gesture's sample";
    EXPECT_EQ(picture->View(), CGUIRect::FromPixels(0, 0, 100, 50));
    // A pinch is judged against the distance of the step before: 100 was stored by the first event
    // without a zoom, and 200 against 100 zooms in. The view becomes narrower than its 100 pixels.
    EXPECT_TRUE(deliver(1, 200)) << "the fingers moved apart";
    EXPECT_LT(picture->View().x2 - picture->View().x1, 100 * kPx) << "zoomed in";
    EXPECT_TRUE(touchable->IsGestureLocked());
    EXPECT_FALSE(touchable->DoDrag(-3 * kPx, 0, 0, 0)) << "no panning while two fingers pinch";
    // Ending the gesture lifts the lock, so the same drag that was refused a moment ago now pans.
    touchable->ResetGesture();
    EXPECT_FALSE(touchable->IsGestureLocked());
    EXPECT_TRUE(touchable->DoDrag(-3 * kPx, 0, 0, 0));

    touchable->BeginGesture();
    EXPECT_TRUE(deliver(2, 0, 4, 70)) << "a flick to the left";
    // Direction 4 and 70 pixels give the same speed as a direct StartFling(4, 70 * kPx).
    EXPECT_EQ(touchable->FlingSpeed(), 10 * kPx);
    EXPECT_TRUE(touchable->IsAnimationTimerRunning());
    touchable->ResetGesture();
    touchable->OnButtonDown(50 * kPx, 25 * kPx);
}

} // namespace

namespace {

// Free memory and cache limit beyond any test picture.
class AmplePictureMemory final : public PictureMemoryAbs {
public:
    // 4 GiB available and a cache limit of 1 GiB keep memory out of the verdict, so a refusal
    // comes from the file or from the copying. Flushing and new limits are ignored.
    uint64_t AvailableMemory() const override { return 1ull << 32; }
    uint64_t ImageCacheLimit() const override { return 1ull << 30; }
    void FlushCaches() override {}
    void SetImageCacheLimit(uint64_t) override {}
};

TEST_F(PictureReadTest, ImageFileThatCannotBeShownLeavesThePictureWithAMessageOrTheBuiltInPicture)
{
    ProjectWriter::ControlStyle style;
    style.image1 = 3;
    screen.Add(Records::AnimatedPicture(PictureBox(0, 0), 1, style));
    const auto read = Read();
    ASSERT_TRUE(read);
    auto* picture = Child<AnimatedPictureObject>(*read, 0);
    ASSERT_NE(picture, nullptr);
    AmplePictureMemory memory;

    // An empty path is refused before a file is looked at.
    EXPECT_FALSE(picture->SetImageFile("", memory));
    const auto notes = dir.Path() / "notes.txt";
    ProjectWriter::WriteFileBytes(notes, {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '.', '.'});
    EXPECT_FALSE(picture->SetImageFile(notes.string(), memory));
    EXPECT_EQ(picture->Element()->Style().image, AnimatedPicture::kUnsupportedImage);
    EXPECT_FALSE(picture->IsFileImageActive());

    // A picture that passes the check but has nowhere to be copied to is reported.
    const auto red = dir.Path() / "red.png";
    RedPictureFile(dir.Path());
    // The count is taken here because the recorder has been listening since the fixture was made.
    // The comparison is with what this one call adds.
    const size_t before = messages.Messages().size();
    EXPECT_FALSE(picture->SetImageFile(red.string(), memory));
    ASSERT_EQ(messages.Messages().size(), before + 1);
    EXPECT_EQ(messages.Messages().back().id, 2u);
    // RedPictureFile registered its picture with the shared resource manager, so the registration
    // is taken back.
    CGUIResourceManager::GetInstance().Reset();
}

} // namespace

namespace {

// A picture file the operator loaded into an image control is still shown when its screen is
// read again after another screen was shown.
TEST_F(PictureReadTest, AnImageFileLoadedIntoAPictureOutlivesItsScreen)
{
    // The project root is given the address of this word, so it is declared first and outlives the
    // root.
    std::uint32_t word = 0;
    ProjectRoot root(false, false, false, false, std::make_shared<GuiTest::ModuleFactory>(), nullptr, nullptr, nullptr,
                     &word);
    // The project folder is where a loaded picture file can be copied to. Without a project, as in
    // the test before, the same file is refused with a message.
    root.SetProjectDirectory(dir.Path().string());
    // Read() hands this pointer to the factory, so it has to be set before the first screen is
    // read.
    projectRoot = &root;
    ProjectWriter::ControlStyle style;
    style.image1 = 3;
    screen.Add(Records::AnimatedPicture(PictureBox(0, 0), 1, style));
    AmplePictureMemory memory;
    RedPictureFile(dir.Path());
    {
        // The scope deletes the first screen completely, so what the second one shows cannot come
        // from the first object.
        const auto read = Read();
        ASSERT_TRUE(read);
        auto* picture = Child<AnimatedPictureObject>(*read, 0);
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->SetImageFile((dir.Path() / "red.png").string(), memory)) << messages.Texts().size();
        picture->Common().NotifyItemsB(); // the screen is left
    }
    const auto again = Read();
    ASSERT_TRUE(again);
    auto* picture = Child<AnimatedPictureObject>(*again, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->IsFileImageActive());
    // Reading the screen alone does not bring the file back. The loaded file becomes active when
    // the items are told that the screen is shown.
    picture->Common().NotifyItemsA(); // the screen is shown
    EXPECT_TRUE(picture->IsFileImageActive());
    picture->Common().NotifyItemsB();
    CGUIResourceManager::GetInstance().Reset();
}

} // namespace

TEST_F(PictureReadTest, PagesEndWithTheirRecordWhenItCarriesFewerThanItsKindReads)
{
    tags.Make(1, 5);
    // Item kind 0 reads a background and a text for each page. One style is one page, hence 2
    // items; three styles make the full 3 * 2 = 6. The short record stands first on purpose:
    // reading on past its end would take bytes of the second as pages.
    screen.Add(Records::ValuePicture(PictureBox(0, 0), {1, 1, 0, 0, 0}, false, 0, {{}}));
    screen.Add(Records::ValuePicture(PictureBox(0, 30), {1, 1, 0, 0, 0}, false, 0, {{}, {}, {}}));

    const auto read = Read();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetNumberOfChildren(), 2u);
    EXPECT_EQ(Child<ValuePictureSigned>(*read, 0)->Common().ItemCount(), 2u)
        << "one page of background and text; the next record is no page of it";
    EXPECT_EQ(Child<ValuePictureSigned>(*read, 1)->Common().ItemCount(), 6u);
}
