/*
 * Builds, mirrors and stores the collision shapes: each dynamic shape keeps four flip forms, and
 * static circles and segments carry serial ids drawn from the shared collision counters. SetForms
 * fills a dynamic shape's four forms from its unflipped geometry. Save and Load write and read the
 * same fields in the same order. Each static shape's Load also restores its counter from the file,
 * so loading sets the next serial that construction hands out.
 */
#include "collision/Collision_Shapes.h"

#include "collision/Collision_Counters.h"
#include "core/Core_File.h"

namespace Collision2D {

// Both flags together give FLIP_HV; neither gives FLIP_NONE.
FlipForm SelectFlipForm(bool horizontal, bool vertical) {
    if (horizontal && vertical) return FLIP_HV;
    if (horizontal) return FLIP_H;
    if (vertical) return FLIP_V;
    return FLIP_NONE;
}

Math::Vector2D FlipPoint(const Math::Vector2D& p, FlipForm form) {
    switch (form) {
        case FLIP_HV: return Math::Vector2D(-p.x, -p.y);
        case FLIP_H: return Math::Vector2D(-p.x, p.y);
        case FLIP_V: return Math::Vector2D(p.x, -p.y);
        default: return p;
    }
}

// Swapping the ends reverses the direction d, so after a flip on one axis the front normal (-d.y,
// d.x) still faces the mirrored side.
Math::LineSegment2D FlipSegment(const Math::LineSegment2D& segment, FlipForm form) {
    if (form == FLIP_NONE) return segment;
    return Math::LineSegment2D(FlipPoint(segment.B, form), FlipPoint(segment.A, form));
}

// ---------------------------------------------------------------- frame shapes

namespace {

// The four forms: the no-flip shape and, for each flip, the mirrored one or a
// copy. Every form is its own allocation, owned by the shape.
template <class Shape, class Flip>
void MakeForms(std::unique_ptr<Shape> (&forms)[4], const Shape& noFlip, bool computeFlips, Flip flip) {
    // The loop's form values index the array, so FLIP_NONE through FLIP_V must be the four values
    // 0 to 3. With computeFlips false, all four forms are copies of noFlip.
    for (int form = FLIP_NONE; form <= FLIP_V; ++form)
        forms[form] = std::make_unique<Shape>(computeFlips ? flip(noFlip, static_cast<FlipForm>(form)) : noFlip);
}

// Loading creates the four forms and reads them.
template <class Shape>
void LoadForms(Core::File& file, std::unique_ptr<Shape> (&forms)[4]) {
    for (auto& form : forms) {
        // Each form gets a fresh shape, which replaces and frees any form it held before.
        auto loaded = std::make_unique<Shape>();
        loaded->Load(file);
        form = std::move(loaded);
    }
}

// A form that was never made saves as a default shape, so the block keeps its size.
template <class Shape>
void SaveForms(Core::File& file, const std::unique_ptr<Shape> (&forms)[4]) {
    for (const auto& form : forms) {
        // A form that was never made still writes a default shape, so Load always finds four
        // records.
        if (form)
            form->Save(file);
        else
            Shape().Save(file);
    }
}

}  // namespace

void DynamicCollisionLineSegment::SetForms(const Math::LineSegment2D& noFlip, bool computeFlips) {
    MakeForms(forms, noFlip, computeFlips, &FlipSegment);
}

void DynamicCollisionLineSegment::Save(Core::File& file) const {
    SaveForms(file, forms);
    // The user id follows the four forms, and Load reads it in the same place.
    Core::WriteUInt32(file, userId);
}

void DynamicCollisionLineSegment::Load(Core::File& file) {
    LoadForms(file, forms);
    Core::ReadUInt32(file, userId);
}

void DynamicCollisionCircle::SetForms(const Math::Circle2D& noFlip, bool computeFlips) {
    MakeForms(forms, noFlip, computeFlips, [](const Math::Circle2D& circle, FlipForm form) {
        return Math::Circle2D(FlipPoint(circle.center, form), circle.radius);
    });
}

void DynamicCollisionCircle::Save(Core::File& file) const {
    SaveForms(file, forms);
    Core::WriteUInt32(file, userId);
}

void DynamicCollisionCircle::Load(Core::File& file) {
    LoadForms(file, forms);
    Core::ReadUInt32(file, userId);
}

void DynamicCollisionHotSpot::SetForms(const Math::Vector2D& noFlip, bool computeFlips) {
    MakeForms(forms, noFlip, computeFlips, &FlipPoint);
}

// Hot spots store only their forms, with no user id.
void DynamicCollisionHotSpot::Save(Core::File& file) const { SaveForms(file, forms); }

void DynamicCollisionHotSpot::Load(Core::File& file) { LoadForms(file, forms); }

// ---------------------------------------------------------------- static shapes

void StaticCollisionShape::SaveTail(Core::File& file) const {
    Core::WriteUInt32(file, serialId);
    Core::WriteUInt32(file, userId);
    Core::WriteByte(file, zCollision);
    Core::WriteByte(file, testedMark);
}

void StaticCollisionShape::LoadTail(Core::File& file) {
    Core::ReadUInt32(file, serialId);
    Core::ReadUInt32(file, userId);
    Core::ReadByte(file, zCollision);
    Core::ReadByte(file, testedMark);
    // The stored byte is passed through StoredZCollision after reading, so a value read from the
    // file may be changed.
    zCollision = StoredZCollision(zCollision);
}

StaticCollisionCircle::StaticCollisionCircle() {
    kind = KIND_STATIC_CIRCLE;
    // Each new circle takes the counter's current value as its serial, then increments the
    // counter.
    serialId = static_cast<uint32_t>(GetCollisionCounters().staticCircleSerial++);
}

// A copy owns its own copy of the circle, or none if the source had none, and takes a fresh serial
// instead of the source's.
StaticCollisionCircle::StaticCollisionCircle(const StaticCollisionCircle& other)
    : StaticCollisionShape(other), circle(other.circle ? std::make_unique<Math::Circle2D>(*other.circle) : nullptr) {
    serialId = static_cast<uint32_t>(GetCollisionCounters().staticCircleSerial++);
}

void StaticCollisionCircle::Save(Core::File& file) const {
    MainCollisionObject::Save(file);
    (circle ? *circle : Math::Circle2D()).Save(file);
    // The counter is written after the shape and before the tail. Load reads it back in that
    // position.
    Core::WriteInt32(file, GetCollisionCounters().staticCircleSerial);
    SaveTail(file);
}

void StaticCollisionCircle::Load(Core::File& file) {
    MainCollisionObject::Load(file);
    // The kind check runs after the base record is read; on a mismatch the file is marked failed
    // and nothing else is read.
    if (kind != KIND_STATIC_CIRCLE) {
        file.SetFailed();
        return;
    }
    auto shape = std::make_unique<Math::Circle2D>();
    shape->Load(file);
    circle = std::move(shape);
    // This overwrites the shared counter with the saved value, which affects every circle built
    // afterwards.
    Core::ReadInt32(file, GetCollisionCounters().staticCircleSerial);
    LoadTail(file);
}

StaticCollisionLineSegment::StaticCollisionLineSegment() {
    kind = KIND_STATIC_LINE_SEGMENT;
    serialId = static_cast<uint32_t>(GetCollisionCounters().staticLineSegmentSerial++);
}

// Copying a segment follows the same rules as copying a circle: a deep copy of the segment and a
// new serial.
StaticCollisionLineSegment::StaticCollisionLineSegment(const StaticCollisionLineSegment& other)
    : StaticCollisionShape(other),
      lineSegment(other.lineSegment ? std::make_unique<Math::LineSegment2D>(*other.lineSegment) : nullptr) {
    serialId = static_cast<uint32_t>(GetCollisionCounters().staticLineSegmentSerial++);
}

void StaticCollisionLineSegment::Save(Core::File& file) const {
    MainCollisionObject::Save(file);
    (lineSegment ? *lineSegment : Math::LineSegment2D()).Save(file);
    Core::WriteInt32(file, GetCollisionCounters().staticLineSegmentSerial);
    SaveTail(file);
}

void StaticCollisionLineSegment::Load(Core::File& file) {
    MainCollisionObject::Load(file);
    if (kind != KIND_STATIC_LINE_SEGMENT) {
        file.SetFailed();
        return;
    }
    auto shape = std::make_unique<Math::LineSegment2D>();
    shape->Load(file);
    lineSegment = std::move(shape);
    // The same rule applies here: the saved counter replaces the shared segment counter.
    Core::ReadInt32(file, GetCollisionCounters().staticLineSegmentSerial);
    LoadTail(file);
}

}  // namespace Collision2D
