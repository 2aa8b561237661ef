// Pictures the runtime makes in code rather than reads: the picture button with one or two
// project images whose state value chooses the image, the captioned picture, and the touch
// picture the screen manager lays over a screen.

#include "objects/pictures/AnimatedPicture.h"
#include "objects/pictures/PictureObject.h"
#include "objects/text/TextHolder.h"
#include "platform/kit/CGUICompositeObject.h"
#include "tests/objects/actions/ButtonsTestSupport.h"
#include "tests/objects/pictures/PictureSupport.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ObjectsTest::kPx;

class PicturesInCodeTest : public testing::Test {
protected:
    // A touchable square of 40 by 40 pixels with its corner at (10, 20), used by the tests that
    // pass a header.
    static ObjectHeader Box()
    {
        ObjectHeader header;
        header.typeId = 1000;
        header.left = 10;
        header.top = 20;
        header.right = 50;
        header.bottom = 60;
        header.touchByte = 1;
        return header;
    }
    // Looks at the last item of the current page and gives the number of the image it shows. The
    // result is -1 when the page has no such item or the item is not an image, so a wrong page
    // content fails the comparison instead of crashing.
    int32_t ShownImage(PictureObject& picture)
    {
        auto* image =
            dynamic_cast<AnimatedPicture*>(picture.Common().LastItemOfPage(picture.Common().CurrentPage()));
        return image != nullptr ? image->CurrentImage() : -1;
    }

    ObjectsTest::TagTable tags;
    ObjectsTest::DirectBinder binder;
    // The image numbers seen in the tests are the project's numbers plus 100: image 4 shows as
    // 104, image 7 as 107 and image 2 as 102.
    PictureTest::TableImages images;
    // Declared after the binder and the tags, so it is destroyed before them.
    CGUICompositeObject root{nullptr, CGUIRect(0, 0, 200 * kPx, 200 * kPx)};
};

TEST_F(PicturesInCodeTest, TwoImagePictureShowsTheSecondWhileItsStateIsNotZero)
{
    TagValue* state = tags.Make(3, 0);
    PictureObject::ImageButton button;
    button.firstImage = 4;
    button.secondImage = 7;
    button.state = state;
    button.stretch = true;
    button.background = 0xFF102030;
    PictureObject* picture = PictureObject::LoadImages(&root, &binder, Box(), 77, button, images, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetParent(), &root);
    EXPECT_EQ(picture->GetObjectId(), 77);
    EXPECT_EQ(picture->Common().PageCount(), 2u);
    EXPECT_EQ(ShownImage(*picture), 104);
    // One binding serves both pages: the state value is followed once, not once for each image.
    EXPECT_EQ(binder.bound, 1);

    state->SetFromInt32(1);
    // A changed value reaches the picture through the queued GUI calls, so they have to run before
    // the page is read.
    ObjectsTest::RunGuiCalls();
    EXPECT_EQ(picture->Common().CurrentPage(), 1u);
    EXPECT_EQ(ShownImage(*picture), 107);
    // A value beyond the two pages leaves the image shown.
    state->SetFromInt32(5);
    ObjectsTest::RunGuiCalls();
    EXPECT_EQ(ShownImage(*picture), 107);
    // Going back to 0 after the value 5 shows that the value out of range did not stop the picture
    // from following its state.
    state->SetFromInt32(0);
    ObjectsTest::RunGuiCalls();
    EXPECT_EQ(ShownImage(*picture), 104);

    // Deleted here and not left to the fixture, so that the unbinding can be counted while the
    // binder is still at hand.
    delete picture;
    EXPECT_EQ(binder.unbound, 1) << "the picture lets go of its state value";
}

TEST_F(PicturesInCodeTest, OneImagePictureIgnoresTheStateAndRunsTheCallersActions)
{
    // The state holds 1, which would choose the second page of a picture with two images. With one
    // image it must have no effect.
    TagValue* state = tags.Make(3, 1);
    PictureObject::ImageButton button;
    button.firstImage = 2;
    button.state = state;
    PictureObject* picture = PictureObject::LoadImages(&root, &binder, Box(), 5, button, images, nullptr);
    EXPECT_EQ(picture->Common().ItemCount(), 1u);
    // No second image means nothing to choose: the state is not bound and the picture gets no
    // helper to follow it.
    EXPECT_EQ(binder.bound, 0);
    EXPECT_FALSE(picture->Common().HasHelper());
    EXPECT_EQ(ShownImage(*picture), 102);

    int releases = 0;
    picture->SetReleaseAction(std::make_unique<ButtonsTest::CountingAction>(releases));
    // (20, 30) lies inside the box. The press alone runs no release; the click that follows does.
    ASSERT_TRUE(picture->OnButtonDown(20 * kPx, 30 * kPx));
    picture->DoClick(20 * kPx, 30 * kPx);
    EXPECT_EQ(releases, 1);
}

TEST_F(PicturesInCodeTest, CaptionedPictureShowsItsTextAndTakesANewOne)
{
    PictureObject::Caption caption;
    caption.text = "Close";
    caption.fontSize = 14;
    caption.textColour = 0xFFFFFFFF;
    caption.background = 0xFF3C5A96;
    ImageObject* picture = PictureObject::PictureObjectWithText(&root, &binder, Box(), 12, caption);
    EXPECT_EQ(picture->GetObjectId(), 12);
    // The text is the last item of page 0. The pointer is kept, because the new text at the end
    // must arrive in this same object and not in a replacement.
    auto* text = dynamic_cast<TextHolder*>(picture->Common().LastItemOfPage(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Close");
    EXPECT_EQ(text->Style().textColour, 0xFFFFFFFFu);
    EXPECT_EQ(text->Style().backgroundColour, 0xFF3C5A96u);
    EXPECT_EQ(text->Style().fontSize, 14);
    EXPECT_FALSE(picture->IsSystemKeyboard());
    picture->SetPageText(0, "Open");
    EXPECT_EQ(text->GetText(), "Open");
}

TEST_F(PicturesInCodeTest, TogglePictureCoversItsRectangleAndRunsItsTouchActionOnRelease)
{
    int touches = 0;
    // The toggle owns the action it is given, and the action counts into the local variable.
    auto* toggle = new PictureObjectToggle(&root, &binder, CGUIRect(0, 0, 200 * kPx, 200 * kPx),
                                           std::make_unique<ButtonsTest::CountingAction>(touches));
    EXPECT_EQ(toggle->GetWidth(), 200 * kPx);
    EXPECT_EQ(toggle->NotHitTestable, 0) << "it takes touches";
    EXPECT_EQ(toggle->Common().GetFrameStyle(), nullptr);
    EXPECT_FALSE(toggle->IsMomentary());
    EXPECT_FALSE(toggle->IsAutoRepeat());
    ASSERT_TRUE(toggle->OnButtonDown(150 * kPx, 150 * kPx));
    // Touching down runs nothing yet; the action waits for the click.
    EXPECT_EQ(touches, 0);
    toggle->DoClick(150 * kPx, 150 * kPx);
    EXPECT_EQ(touches, 1);
    // Sliding off and back on only changes the look, as on every picture.
    toggle->OnButtonDown(150 * kPx, 150 * kPx);
    // x = 250 is past the right edge at 200. The picture loses its pressed look and the count
    // stays at 1, since this second touch has not been completed by a click.
    toggle->DoDrag(kPx, kPx, 250 * kPx, 150 * kPx);
    EXPECT_FALSE(toggle->IsHeld());
    EXPECT_EQ(touches, 1);
}

} // namespace
