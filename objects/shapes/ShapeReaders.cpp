/*
 * Reads line, rectangle, ellipse and polygon records from the project stream and builds the screen
 * objects from them. Each reader takes its bytes, decodes them, creates the object under the
 * context's parent, places it, sets up its blinking, attaches the invalidating helper and returns
 * the object's common part. The object is created only after its whole record has been read, so a
 * failed read leaves nothing half built. RegisterShapeReaders ties the readers to the type ids.
 */
#include "objects/shapes/ShapeReaders.h"

#include "objects/reading/CompositeRecord.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/shapes/ArcObject.h"
#include "objects/shapes/LineObject.h"
#include "objects/shapes/PolygonObject.h"
#include "objects/shapes/Rectangle.h"
#include "project/ProjectRoot.h"
#include "project/RecordParts.h"
#include "project/ScreenObjectTypes.h"
#include "shell/ProjectStream.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const SelectionTableSet* ShapeSelectionTables(const ObjectReadEnvironment& environment)
{
    // Without a project root the shapes are built with null tables.
    return environment.projectRoot != nullptr ? environment.projectRoot->GetSelectionTables() : nullptr;
}

// Half the corner size, at most half the box, in 16.16.
int32_t ShapeCornerRadius(int16_t corner, int32_t boxPixels)
{
    // The halving is done in whole pixels before scaling. In a box 30 wide, a corner of 20 gives
    // 10 pixels (0xA0000), a corner of 50 is held at 15, and a corner of 5 gives 2.
    return std::min<int32_t>(corner / 2, boxPixels / 2) * 0x10000;
}

template <class Shape>
void FinishShapeReading(Shape& shape)
{
    // The helper keeps a reference to the shape. It is handed to the common part, which is itself
    // a member of that shape.
    shape.Common().SetHelper(std::make_unique<InvalidateUnlessInvisible>(shape));
}

class SerializedLine final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;

    ScreenObjectInterface* Deserialize(ProjectStream& stream) override
    {
        uint8_t bytes[LineRecordValues::kSize] = {};
        if (!stream.Read(bytes, sizeof bytes)) {
            return Fail();
        }
        LineRecordValues record = LineRecordValues::Decode(bytes);
        // Has to happen before the line is created, since the constructor takes its values from
        // the record.
        record.ShortenAxisParallel();
        auto* line = new LineObject(Context().parent, Context().tagBinder, Header(), record,
                                    ShapeSelectionTables(Environment()));
        Place(line->Common(), *line, false);
        line->UpdateBlink();
        FinishShapeReading(*line);
        return &line->Common();
    }
};

class SerializedRectangle final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;

    ScreenObjectInterface* Deserialize(ProjectStream& stream) override
    {
        const bool rounded = RecordHeader().typeId == ScreenObjectType::RoundedRectangle;
        uint8_t bytes[ShapeRecordValues::kRoundedSize] = {};
        // The type id decides how much is read: 36 bytes with corners, 32 without. Taking the
        // wrong amount would leave the stream at the wrong place for whatever is read next.
        const std::size_t size = rounded ? ShapeRecordValues::kRoundedSize : ShapeRecordValues::kSize;
        if (!stream.Read(bytes, static_cast<uint32_t>(size))) {
            return Fail();
        }
        const ShapeRecordValues record = ShapeRecordValues::Decode(bytes, size);
        auto* rectangle = new Rectangle(Context().parent, Context().tagBinder, Header(), record,
                                        ShapeSelectionTables(Environment()));
        rectangle->SetFilled(record.Filled());
        const ObjectHeader& header = Header();
        // A plain rectangle's record decodes both words as 0, so its radii are 0 and it draws with
        // square corners. A rounded one whose corner sizes are 0 or 1 ends up the same way, as 1 /
        // 2 is 0. The limits come from the header's box in pixels.
        rectangle->SetCornerRadii(ShapeCornerRadius(static_cast<int16_t>(record.word32), header.right - header.left),
                                  ShapeCornerRadius(static_cast<int16_t>(record.word34), header.bottom - header.top));
        Place(rectangle->Common(), *rectangle, false);
        rectangle->ResolveBlink();
        FinishShapeReading(*rectangle);
        return &rectangle->Common();
    }
};

class SerializedEllipse final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;

    ScreenObjectInterface* Deserialize(ProjectStream& stream) override
    {
        // Ellipses use the short form of the record, without the two words at the end.
        uint8_t bytes[ShapeRecordValues::kSize] = {};
        if (!stream.Read(bytes, sizeof bytes)) {
            return Fail();
        }
        const ShapeRecordValues record = ShapeRecordValues::Decode(bytes, sizeof bytes);
        auto* ellipse = new ArcObject(Context().parent, Context().tagBinder, Header(), record,
                                      ShapeSelectionTables(Environment()));
        Place(ellipse->Common(), *ellipse, false);
        ellipse->ResolveBlink();
        FinishShapeReading(*ellipse);
        return &ellipse->Common();
    }
};

class SerializedPolygon final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;

    ScreenObjectInterface* Deserialize(ProjectStream& stream) override
    {
        PolygonRecordBytes bytes{};
        if (!CompositeRecord::Read34(bytes, stream)) {
            return Fail();
        }
        const ShapeRecordValues record = ShapeRecordValues::Decode(bytes.data(), bytes.size());
        // The count comes from the fixed part and each point takes 4 more bytes, so a polygon of 3
        // points is 34 + 12 = 46 bytes long.
        std::vector<PolygonObject::Point> points(record.word32);
        for (PolygonObject::Point& point : points) {
            uint8_t xy[4] = {};
            if (!stream.Read(xy, sizeof xy)) {
                // The points are still in a local vector here, so returning early drops them and
                // no object exists yet.
                return Fail();
            }
            // Signed 16-bit values, x first; a point may lie left of or above the parent's origin.
            point = {LoadI16(xy), LoadI16(xy + 2)};
        }
        auto* polygon = new PolygonObject(Context().parent, Context().tagBinder, Header(), record,
                                          ShapeSelectionTables(Environment()));
        // Points go in as read, in whole pixels; scaling them or repeating the first one here
        // would do it twice.
        polygon->SetPoints(points);
        polygon->SetFilled(record.Filled());
        Place(polygon->Common(), *polygon, false);
        polygon->ResolveBlink();
        FinishShapeReading(*polygon);
        return &polygon->Common();
    }
};

} // namespace

void RegisterShapeReaders(ObjectReaderTable& table)
{
    table.Add<SerializedLine>(ScreenObjectType::Line);
    table.Add<SerializedRectangle>(ScreenObjectType::Rectangle);
    // Shares the reader with the plain rectangle; Deserialize tells them apart by the type id in
    // the record header.
    table.Add<SerializedRectangle>(ScreenObjectType::RoundedRectangle);
    table.Add<SerializedEllipse>(ScreenObjectType::Ellipse);
    table.Add<SerializedPolygon>(ScreenObjectType::Polygon);
}
