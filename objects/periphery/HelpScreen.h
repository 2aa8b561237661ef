#pragma once
// The content area of a help screen (type id 1013): by its kind the first or second help text of
// the help entry the screen was opened for, the entry's picture with an optional marker over it,
// the help text of an alarm, the entry's video, or an empty object, always inside a vertical
// touch scroll view that fills the object inside its frame. A tap closes the help screen through
// its special function: a tap on a text that scrolls reaches the object through the view (which
// keeps drags and its scroll bar), any other tap (text that fits, picture, frame) reaches the
// object itself, which is why it takes touches; only the video's window keeps its own taps.
// Everything is built once by the constructor; a language change leaves it as it is. The video
// starts when the help screen is shown and is released when it is closed. GUI thread only.
//
// Without valid information (no entry for the entry kinds, no alarm text for the alarm kind) the
// object says so in a system message and stays empty; a click still closes the help screen.

#include "objects/core/ScreenObjectBases.h"
#include "objects/text/TextStyle.h"
#include "project/ScreenObjectFactoryAbs.h"

#include <cstdint>
#include <functional>
#include <string>

class PictureImagesAbs;
class TouchScrollView;
class VideoPlayerControl;
struct ControlDefaults;
struct HelpEntry;
namespace SF {
class SpecialFunctionsAbs;
}

// The alarm whose help a help screen of the alarm kind shows; the alarm history answers it.
class HelpAlarmEntryAbs : public ScreenObjectAbs {
public:
    static constexpr int32_t kNoText = -1;
    // kNoText when the alarm has no text.
    virtual int32_t GetTextId() const = 0;
    virtual std::string GetHelpText() const = 0;
};

// The marker over a help picture: rectangle and line width in the view's coordinates (16.16).
struct HelpMarker {
    CGUIRect area;
    int32_t lineWidth = 0x10000;
};

// Where the marker of an entry goes over a picture P: `picture` is P's rectangle in the view,
// `fitted` the image fitted into it (scale mode 2).
HelpMarker PlaceHelpMarker(const HelpEntry& entry, const CGUIRect& picture, const CGUIRect& fitted);

class HelpScreen final : public CompositeScreenObjectBase {
public:
    enum Kind : uint16_t { FirstText = 0, SecondText = 1, Picture = 2, AlarmText = 3, Video = 4, Empty = 5 };
    static constexpr uint16_t kTypeId = 1013;
    static constexpr uint16_t kCloseHelpFunction = 0xFFFE;
    static constexpr const char* kNoInformation = "No valid information for help screen found!";

    // What the help record and the help context give the object.
    struct Content {
        uint16_t kind = Empty;
        // Offset 3 of the record: a text that does not fit gets a permanent scroll bar.
        bool scrollBar = false;
        uint32_t rangeTag = 0xFFFFFFFF;
        uint32_t positionTag = 0xFFFFFFFF;
        TextStyle style;
        // Null when the help context's entry is not in the table.
        const HelpEntry* entry = nullptr;
        // The alarm of the alarm kind, or null.
        const HelpAlarmEntryAbs* alarm = nullptr;
        // The texts of the entry kinds; empty: none.
        std::function<std::string(uint32_t)> text;
    };
    // What the object draws and calls with.
    struct Services {
        const ControlDefaults* controlStyle = nullptr;
        PictureImagesAbs* images = nullptr;
        SF::SpecialFunctionsAbs* specialFunctions = nullptr;
        // The project's video folder (ends with "/") and the file name of a video number.
        std::string videoFolder;
        std::function<std::string(uint32_t)> videoName;
    };

    // `size` is the object's width and height (16.16) as the width and height tags give them.
    HelpScreen(TagBinderAbs* tagBinder, const ObjectHeader& header, int32_t width, int32_t height,
               const Content& content, const Services& services);
    ~HelpScreen() override;
    HelpScreen(const HelpScreen&) = delete;
    HelpScreen& operator=(const HelpScreen&) = delete;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;
    bool DoPostDraw() override;
    bool DoClick(int32_t x, int32_t y) override;

    ScreenObjectCommon& Common() { return m_common; }
    uint16_t GetKind() const { return m_kind; }
    bool IsInvalid() const { return m_invalid; }
    // Null when invalid.
    TouchScrollView* GetView() const { return m_view; }
    // The help content inside the view (text box, picture, inner object), or null.
    CGUIObject* GetContent() const { return m_content; }
    // The marker over the picture, or null.
    CGUIObject* GetMarker() const { return m_marker; }
    // The video of the video kind, or null.
    VideoPlayerControl* GetVideo() const { return m_video; }
    // The text style as the content uses it (its vertical alignment may have changed).
    const TextStyle& GetTextStyle() const { return m_style; }

private:
    // The common member passes the screen's events on to the inner object.
    class Member final : public ScreenObjectCommon {
    public:
        Member(HelpScreen& owner, TagBinderAbs* tagBinder);
        void NotifyItemsB() override;
        void OnScreenChanged() override;
        uint16_t GetHelpKind() const override { return m_owner.m_kind; }

    private:
        HelpScreen& m_owner;
    };

    bool CheckValid(const Content& content) const;
    void BuildView(const Content& content, int32_t width, int32_t height);
    void BuildText(const std::string& text);
    void BuildPicture(const HelpEntry& entry);
    void BuildEmpty();
    void BuildVideo(const HelpEntry& entry, const ObjectHeader& header);

    Member m_common;
    Services m_services;
    TagBinderAbs* m_tagBinder;
    TextStyle m_style;
    uint16_t m_kind;
    bool m_scrollBar;
    bool m_invalid = false;
    int32_t m_border = 0;
    TouchScrollView* m_view = nullptr;
    CGUIObject* m_content = nullptr;
    CGUIObject* m_marker = nullptr;
    ScreenObjectBase* m_inner = nullptr;
    VideoPlayerControl* m_video = nullptr;
};

// The width or height of a help screen from its tag (whole pixels, the header's size added when
// sizes are relative); the header's size when the tag is -1 or unknown. Cut to 0..32767 pixels.
int32_t HelpScreenSize(int32_t tagId, int32_t headerSize, bool sizeRelative);
