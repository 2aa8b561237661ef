/*
 * Builds a help screen as a frame, a touch scroll view inside it and one content object in the
 * view: a text, a picture with an optional marker, a video or an empty object. The constructor
 * does all the building, and the view must exist before any content, because each content builder
 * measures or fills it. Lengths are 16.16 fixed point, so 0x10000 is one pixel, while object
 * headers and HelpScreenSize use whole pixels. The nested member passes screen events on to the
 * inner video or empty object. A click outside a visible vertical scroll bar asks the special
 * functions to close the help.
 */
#include "objects/periphery/HelpScreen.h"

#include "gui/SpecialFunctionsAbs.h"
#include "objects/pictures/AnimatedPictureObject.h"
#include "objects/shapes/ArcObject.h"
#include "objects/style/FrameStyles.h"
#include "objects/pictures/PictureImages.h"
#include "objects/pictures/PictureStyle.h"
#include "objects/shapes/Rectangle.h"
#include "objects/core/ScreenServices.h"
#include "objects/text/StaticTextBox.h"
#include "objects/text/TextObject.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/scroll/TouchScrollView.h"
#include "objects/periphery/VideoPlayerControl.h"
#include "platform/kit/CGUIScrollBar.h"
#include "project/ControlDefaults.h"
#include "project/HelpEntryTable.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/SystemMessagePosters.h"

#include <algorithm>
#include <memory>

namespace {

// Serves both as one pixel and as the scale 1.0.
constexpr int32_t kHelpOne = 0x10000;
constexpr int32_t kHelpTextFrame = 0x20000;
constexpr uint8_t kHelpVerticalAlignment = 0x0C;
constexpr uint16_t kHelpNoVideo = 0xFFFF;
// Playback settings of a help video; it offers no menu.
constexpr uint8_t kHelpVideoFlags = VideoPlayerRecord::kStored | VideoPlayerRecord::kPlayMode2;

int32_t HelpProduct(int32_t a, int32_t b)
{
    // The 64-bit product carries 32 fraction bits and the shift brings it back to 16: 1.5 times
    // 2.0 is 0x18000 * 0x20000 = 0x300000000, which becomes 0x30000, or 3.0.
    return static_cast<int32_t>((int64_t{a} * b) >> 16);
}

int32_t HelpQuotient(int32_t p, int32_t q)
{
    // Widening p first keeps the fraction of the ratio: 300 over 400 gives 0xC000, or 0.75. The
    // caller must keep q from being 0.
    return static_cast<int32_t>((int64_t{p} * kHelpOne) / q);
}

// Adds 0.5 and clears the fraction.
int32_t HelpRound(int32_t value)
{
    // Halves go up on both sides of zero: 2.5 becomes 3.0 and -2.5 becomes -2.0.
    return static_cast<int32_t>((int64_t{value} + 0x8000) & ~int64_t{0xFFFF});
}

// Natural size, centred: the design position, shifted by half the room the picture has beyond
// the design size.
int32_t HelpCentredMarker(int32_t marker, int32_t size, int32_t design)
{
    // With a design of 200 pixels, a picture of 300 moves the marker by 50, while one of 150
    // leaves it where it is.
    return size < design ? marker : marker + (size - design) / 2;
}

// The header takes whole pixels in 16 bits, so the shift drops the fraction of each corner.
ObjectHeader HelpPictureHeader(const CGUIRect& area)
{
    ObjectHeader header;
    header.left = static_cast<int16_t>(area.GetX1() >> 16);
    header.top = static_cast<int16_t>(area.GetY1() >> 16);
    header.right = static_cast<int16_t>(area.GetX2() >> 16);
    header.bottom = static_cast<int16_t>(area.GetY2() >> 16);
    return header;
}

const ControlDefaults& HelpControlStyle(const ControlDefaults* style)
{
    // Being static, the default outlives the call, so callers may hold the returned reference even
    // when no style was given.
    static const ControlDefaults kDefaults{};
    return style != nullptr ? *style : kDefaults;
}

} // namespace

// Maps the marker from the design size to the picture as shown. Mode 0 only shifts it, mode 1
// scales it by the picture's rectangle, mode 2 scales it by the fitted image and adds that image's
// corner; other modes put it unscaled at the picture's corner. In mode 1, a design 400 wide shown
// 200 wide gives a scale of 0.5, so a marker at 100 with width 40 lands at 50 with width 20.
HelpMarker PlaceHelpMarker(const HelpEntry& entry, const CGUIRect& picture, const CGUIRect& fitted)
{
    int32_t sx = kHelpOne;
    int32_t sy = kHelpOne;
    int32_t x = picture.GetX1();
    int32_t y = picture.GetY1();
    // A design height of 0 leaves the vertical scale at 1.0 instead of dividing by it.
    const auto scaleBy = [&](int32_t width, int32_t height) {
        // A design width of 0 leaves both scales at 1.0, even if the design height is known.
        if (entry.referenceWidth != 0) {
            sx = HelpQuotient(width, entry.referenceWidth);
            if (entry.referenceHeight != 0) {
                sy = HelpQuotient(height, entry.referenceHeight);
            }
        }
    };
    switch (entry.pictureMode) {
    case 0:
        x = HelpCentredMarker(entry.markerX, picture.GetWidth(), entry.referenceWidth);
        y = HelpCentredMarker(entry.markerY, picture.GetHeight(), entry.referenceHeight);
        break;
    case 1:
        scaleBy(picture.GetWidth(), picture.GetHeight());
        x = HelpProduct(entry.markerX, sx);
        y = HelpProduct(entry.markerY, sy);
        break;
    case 2:
        // The fitted image lies in the view's coordinates, as the marker does.
        scaleBy(fitted.GetWidth(), fitted.GetHeight());
        x = HelpProduct(entry.markerX, sx) + fitted.GetX1();
        y = HelpProduct(entry.markerY, sy) + fitted.GetY1();
        break;
    default:
        break;
    }
    HelpMarker marker;
    // The far corner is rounded from the unrounded position, so rounding errors do not add up:
    // 10.4 plus a width of 5.4 ends at 16, not at 10 + 5.
    marker.area = CGUIRect(HelpRound(x), HelpRound(y), HelpRound(x + HelpProduct(entry.markerWidth, sx)),
                           HelpRound(y + HelpProduct(entry.markerHeight, sy)));
    // One line width serves both directions, so it follows the mean of the two scales. A result
    // below one pixel is raised to a full pixel to keep the outline visible.
    const int32_t scaled = HelpProduct(static_cast<int32_t>((int64_t{sx} + sy) / 2), entry.markerLineWidth);
    marker.lineWidth = (scaled >> 16) == 0 ? kHelpOne : HelpRound(scaled);
    return marker;
}

namespace {

// The size the kit can hold in 16.16: a size from a file or a tag beyond it is cut, so that the
// conversion to kit units cannot overflow; a negative size is none.
int32_t HelpScreenPixels(int64_t size)
{
    constexpr int64_t kLargestKitPixels = 0x7FFF;
    return static_cast<int32_t>(std::clamp<int64_t>(size, 0, kLargestKitPixels));
}

} // namespace

// Gives whole pixels; a tag id of -1 means the size comes from the header alone. With a header
// size of 300 and a tag value of 40, the result is 340 if the size is relative and 40 if not; a
// relative tag value of -400 gives 0.
int32_t HelpScreenSize(int32_t tagId, int32_t headerSize, bool sizeRelative)
{
    if (tagId == -1) {
        return HelpScreenPixels(headerSize);
    }
    // A tag the project does not hold gives the header's size, not an object of no size.
    const TagValue* tag = TagRegistry::Instance().Find(static_cast<uint32_t>(tagId));
    if (tag == nullptr) {
        return HelpScreenPixels(headerSize);
    }
    // The sum is formed in 64 bits, so a large tag value cannot overflow before it is clamped.
    return HelpScreenPixels(static_cast<int64_t>(tag->AsInt32()) + (sizeRelative ? headerSize : 0));
}

HelpScreen::Member::Member(HelpScreen& owner, TagBinderAbs* tagBinder)
    : ScreenObjectCommon(&owner, tagBinder, false, false, false), m_owner(owner)
{
}

void HelpScreen::Member::NotifyItemsB()
{
    ScreenObjectCommon::NotifyItemsB();
    // The kind alone does not prove that there is an object to notify: a Video entry without a
    // video id builds no player.
    if (m_owner.m_kind == Video && m_owner.m_video != nullptr) {
        m_owner.m_video->ReleasePlayer();
    } else if (m_owner.m_kind == Empty && m_owner.m_inner != nullptr) {
        m_owner.m_inner->Common().NotifyItemsC();
    }
}

void HelpScreen::Member::OnScreenChanged()
{
    if (m_owner.m_kind == Video && m_owner.m_video != nullptr) {
        m_owner.m_video->Common().OnScreenChanged();
    } else if (m_owner.m_kind == Empty && m_owner.m_inner != nullptr) {
        m_owner.m_inner->Common().OnScreenChanged();
    }
}

HelpScreen::HelpScreen(TagBinderAbs* tagBinder, const ObjectHeader& header, int32_t width, int32_t height,
                       const Content& content, const Services& services)
    : CompositeScreenObjectBase(nullptr, CGUIRect(0, 0, 0, 0)),
      m_common(*this, tagBinder),
      m_services(services),
      m_tagBinder(tagBinder),
      m_style(content.style),
      m_kind(content.kind),
      m_scrollBar(content.scrollBar)
{
    // Taps that pass through the view (or land on the frame) close the help screen too.
    NotHitTestable = 0;
    SetObjectRect(*this, header.Rect());
    std::unique_ptr<FrameStylePainter> frame =
        FrameStyleFactory::Create(&m_common, HelpControlStyle(services.controlStyle), header.frameStyle, true);
    // Must be read before the painter is moved away, and before BuildView, which insets the view
    // by it. Without a painter the border is 0.
    m_border = frame ? frame->GetBorderWidth() : 0;
    m_common.SetFramePainter(std::move(frame));
    // Invalid content ends the construction without a view. The object then draws nothing, but a
    // click on it still closes the help.
    if (!CheckValid(content)) {
        m_invalid = true;
        SystemMessage::PostError(kNoInformation, SystemMessage::Action::None);
        return;
    }
    BuildView(content, width, height);
    switch (m_kind) {
    case FirstText:
    case SecondText: {
        const uint32_t id = m_kind == FirstText ? content.entry->firstTextId : content.entry->secondTextId;
        // Without a text source the view is still built, around an empty text.
        BuildText(content.text ? content.text(id) : std::string());
        break;
    }
    case AlarmText:
        BuildText(content.alarm->GetHelpText());
        break;
    case Picture:
        BuildPicture(*content.entry);
        break;
    case Video:
        if (content.entry != nullptr && content.entry->videoId != kHelpNoVideo) {
            BuildVideo(*content.entry, header);
        }
        break;
    case Empty:
        BuildEmpty();
        break;
    default:
        // Other kinds show an empty view.
        break;
    }
}

HelpScreen::~HelpScreen()
{
    // The view and its content are kit children; they go with the composite.
    DeleteAllObjects();
}

bool HelpScreen::CheckValid(const Content& content) const
{
    // The comparison rests on the order of the kinds: those below AlarmText are refused without a
    // help entry. Kinds above it pass with no content at all, so whatever their building needs has
    // to be checked there.
    if (m_kind < AlarmText) {
        return content.entry != nullptr;
    }
    if (m_kind == AlarmText) {
        return content.alarm != nullptr && content.alarm->GetTextId() != HelpAlarmEntryAbs::kNoText;
    }
    return true;
}

void HelpScreen::BuildView(const Content& content, int32_t width, int32_t height)
{
    const int32_t b = m_border;
    // The far corner belongs to the area, hence the extra pixel: a width of 100 with a border of 2
    // gives corners 2 and 97, which is 96 pixels.
    const CGUIRect area(b, b, width - b - kHelpOne, height - b - kHelpOne);
    m_view = new TouchScrollView(this, m_tagBinder, area, true, true, content.rangeTag, content.positionTag);
    // Both bars start switched off; BuildText turns the vertical one on when a text is too tall
    // and there is room for the bar.
    m_view->SetHorizontalScrollBarPolicy(CGUIScrollView::SCROLLBAR_NEVER);
    m_view->SetVerticalScrollBarPolicy(CGUIScrollView::SCROLLBAR_NEVER);
    m_view->TargetDirection = CGUITouchScrollView::TARGET_NONE;
}

void HelpScreen::BuildText(const std::string& text)
{
    m_view->SetKineticScrolling(false, true);
    const int32_t b = m_border;
    const int32_t areaWidth = m_view->GetWidth();
    const int32_t areaHeight = m_view->GetHeight();
    // Used only for measuring; the box that is shown takes its final width and height from it.
    TextObject measure(m_view, text, nullptr, 0, 0, kHelpTextFrame);
    measure.LoadFont(m_style.fontId);
    measure.SetTextWidth(areaWidth);
    measure.SetTextHeight(areaHeight);
    measure.SetSingleLine(!m_style.Has(TextStyle::kWordWrap));
    // The height depends on the text width set at that moment, so it has to be asked for again
    // after the width changes.
    const auto neededHeight = [&measure] {
        int32_t width = 0;
        int32_t height = 0;
        measure.GetTextExtent(width, height);
        return height;
    };
    int32_t needed = neededHeight();
    // A text that fits keeps a box as high as the view, so the vertical alignment of the style
    // still has room to act.
    if (needed > areaHeight - 2 * b) {
        const CGUIScrollBar* bar = m_view->GetVerticalScrollBar();
        const int32_t barWidth = bar != nullptr ? bar->GetWidth() : m_view->ScrollBarThickness;
        // The bar needs a view at least three bar widths high. With a bar of 20 pixels, a view of
        // 100 gets one; with a bar of 40 it does not, yet the text can still be scrolled by touch.
        if (m_scrollBar && areaHeight >= 3 * barWidth) {
            // Makes room for the bar: a view 200 wide with a border of 2 and a bar of 20 leaves
            // 200 - 4 - 2 - 20 = 174 pixels. The narrower text may wrap into more lines, so it is
            // measured again.
            measure.SetTextWidth(areaWidth - 2 * b - 2 * kHelpOne - barWidth);
            needed = neededHeight();
            m_view->SetVerticalScrollBarPolicy(CGUIScrollView::SCROLLBAR_ALWAYS);
        }
        measure.SetTextHeight(needed);
        m_view->SetTouchEnabled(true);
        // A box exactly as high as its text has no spare height to align in. Only the vertical
        // bits go: 0x0D becomes 0x01.
        m_style.alignment = static_cast<uint8_t>(m_style.alignment & ~kHelpVerticalAlignment);
    }
    const CGUIRect boxArea = CGUIRect::FromSize(0, 0, measure.GetTextWidth(), measure.GetTextHeight());
    const ControlDefaults& controlStyle = HelpControlStyle(m_services.controlStyle);
    std::unique_ptr<StaticTextBox> box =
        StaticTextBox::StaticTextBoxFromRecord(m_tagBinder, boxArea, m_style, controlStyle);
    box->SetText(text);
    // Taken before release() gives the box to the view; m_content does not own it.
    m_content = box.get();
    m_view->AddObject(box.release());
}

void HelpScreen::BuildPicture(const HelpEntry& entry)
{
    PictureImagesAbs& images = m_services.images != nullptr ? *m_services.images : DefaultPictureImages();
    PictureStyle style;
    style.background = entry.pictureColour;
    style.image = images.GetImage(static_cast<int32_t>(entry.pictureId), true);
    style.scaleMode = entry.pictureMode;
    const CGUIRect area = CGUIRect::FromSize(m_border, m_border, m_view->GetWidth(), m_view->GetHeight());
    auto* picture = new AnimatedPictureObject(nullptr, m_tagBinder, HelpPictureHeader(area), 0);
    picture->Build(style, HelpControlStyle(m_services.controlStyle), images, nullptr);
    m_view->AddObject(picture);
    m_content = picture;
    // Only shapes 0 (ellipse) and 1 (rectangle) exist; for others the picture stays without a
    // marker.
    if (entry.markerFlag == 0 || entry.markerShape > 1) {
        return;
    }
    // Read back from the picture instead of reusing area, so that the marker follows the rectangle
    // the picture ended up with.
    const CGUIRect placed = picture->GetRelRect();
    // The image sizes are multiplied from pixels to 16.16 to match the rectangle.
    const CGUIRect fitted = FitRect(placed, images.ImageWidth(style.image) * kHelpOne,
                                    images.ImageHeight(style.image) * kHelpOne);
    const HelpMarker marker = PlaceHelpMarker(entry, placed, fitted);
    if (entry.markerShape == 0) {
        auto* ellipse = new ArcObject(nullptr, m_tagBinder, marker.area, entry.markerColour);
        ellipse->SetLineWidthFixed(marker.lineWidth);
        m_marker = ellipse;
    } else {
        auto* frame = new Rectangle(nullptr, m_tagBinder, marker.area, entry.markerColour, 0xFFFFFFFF);
        frame->SetFilled(false);
        frame->SetLineWidthFixed(marker.lineWidth);
        m_marker = frame;
    }
    m_view->AddObject(m_marker);
}

void HelpScreen::BuildEmpty()
{
    // Gives the member an object to which it can pass the screen events of this kind.
    m_inner = new ScreenObjectBase(nullptr, m_tagBinder);
    m_content = m_inner;
    m_view->AddObject(m_inner);
}

void HelpScreen::BuildVideo(const HelpEntry& entry, const ObjectHeader& header)
{
    // The header's size less the frame, placed at the view's origin: the view already lies inside
    // the frame, so the header's position is not added a second time.
    const CGUIRect outer = header.Rect();
    const int32_t width = outer.GetWidth() - 2 * m_border;
    const int32_t height = outer.GetHeight() - 2 * m_border;
    // A header no larger than its two borders yields the zero rectangle instead of one with
    // negative sides.
    const CGUIRect area = width > 0 && height > 0 ? CGUIRect::FromSize(0, 0, width, height) : CGUIRect(0, 0, 0, 0);
    VideoPlayerRecord record;
    record.videoId = entry.videoId;
    // The binder may be some other container than a screen; the background colour is then 0.
    const auto* screen = dynamic_cast<const SubscribedControl*>(m_tagBinder);
    record.background = screen != nullptr ? screen->GetBackgroundColour() : 0;
    record.flags = kHelpVideoFlags;
    const std::string name = m_services.videoName ? m_services.videoName(entry.videoId) : std::string();
    m_video = new VideoPlayerControl(nullptr, m_tagBinder, area, record, m_services.videoFolder, name, true);
    m_content = m_video;
    m_view->AddObject(m_video);
}

bool HelpScreen::DoDraw()
{
    if (m_invalid || !ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    if (m_kind == AlarmText || m_kind > Empty) {
        return false;
    }
    if (m_kind == FirstText || m_kind == SecondText) {
        // Fills the whole object, including the strip under the frame around the view, in the
        // text's own background colour.
        const CGUIRect area = GetAbsRect();
        KitCanvas().FillRect(area.GetX1(), area.GetY1(), area.GetX2(), area.GetY2(), m_style.backgroundColour);
    }
    return true;
}

bool HelpScreen::DoPostDraw()
{
    // The frame painter is already installed when the content proves invalid, so the frame has to
    // be held back here.
    if (m_invalid) {
        return false;
    }
    KitCanvas canvas;
    return m_common.DrawDecorations(canvas);
}

// Returning false leaves the click to the scroll bar; anywhere else the click counts as handled,
// even when there are no special functions to close the help.
bool HelpScreen::DoClick(int32_t x, int32_t y)
{
    if (m_view != nullptr) {
        const CGUIScrollBar* bar = m_view->GetVerticalScrollBar();
        if (bar != nullptr && !bar->Invisible) {
            // The kit handles clicks on its bar.
            if (bar->GetAbsRect().Contains(x, y)) {
                return false;
            }
        }
    }
    if (m_services.specialFunctions != nullptr) {
        m_services.specialFunctions->Execute(kCloseHelpFunction, SF::Argument(), SF::Argument(), nullptr,
                                             SF::ModeOperator, -1);
    }
    return true;
}
