// Nine-slice images: the pieces measured and read back from the device,
// state changes, quads refilled only after a change, damaged descriptions
// and the saved block.

#include "GuiDeviceSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "gui/Gui_GuiImage.h"

namespace {

using Core::SmartPointer;
using GUI::GuiImage;
using GUI::StateRecord;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

// Writes NAME.gui with the records (or raw bytes) and NAME.png; returns NAME
// as the engine names it.
std::vector<uint8_t> Description(const std::vector<StateRecord>& records) {
    // The layout is a 32-bit record count followed by each record's own Write, which is what
    // ReadDescription parses. A record here is eight floats: the area's origin and size, then the
    // two x cuts and the two y cuts.
    Core::MemoryFile file;
    Core::WriteUInt32(file, static_cast<uint32_t>(records.size()));
    for (const StateRecord& record : records) record.Write(file);
    const Core::MemoryBuffer& buffer = file.GetBuffer();
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Nine colours, one per region of a 64 x 32 picture cut at x 8 and 56 and,
// from the bottom, y 8 and 24: index column + 3 x row, rows from the top.
const Pixel kRegions[9] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},  {255, 255, 0}, {255, 0, 255},
                           {0, 255, 255}, {128, 0, 0},   {0, 128, 0},  {0, 0, 128}};

// With the cuts at 8 and 56, x 7 gives 0, x 8 gives 1 and x 56 gives 2. The cut value belongs to
// the band above it.
int RegionColumn(int x, int left, int right) { return x < left ? 0 : x < right ? 1 : 2; }

class GuiImageTest : public GuiTest::DeviceRoot {
protected:
    // A skin of one or more 64 x 32 areas side by side; area k shows the
    // nine regions, the others with each channel halved k times.
    std::string NineRegionSkin(const std::string& name, int areas) {
        // Callback rows count from the top, so the row is flipped to measure from the bottom, the
        // same way the cuts are measured.
        GuiTest::WritePicture(folder.File(name + ".png"), 64 * areas, 32, [](int column, int row) {
            const int area = column / 64;
            const int x = column % 64;
            const int fromBottom = 31 - row;
            // For the top-left pixel (column 0, row 0), fromBottom is 31, band 2, so the index is
            // 0 + 3 * 0 = 0, which is red. The bottom-right pixel gives 2 + 3 * 2 = 8.
            const int r = RegionColumn(x, 8, 56) + 3 * (2 - RegionColumn(fromBottom, 8, 24));
            Pixel p = kRegions[r];
            // The shift halves each channel once per area, so 255 becomes 127 in area 1, as the
            // state test expects.
            for (int& c : p) c >>= area;
            return p;
        });
        std::vector<StateRecord> records;
        // Each area gets one state record, offset by 64 along x, with the same cuts.
        for (int k = 0; k < areas; ++k) records.push_back({64.0f * k, 0, 64, 32, 8, 56, 8, 24});
        folder.Write(name + ".gui", Description(records));
        return folder.EnginePath(name);
    }
};

TEST_F(GuiImageTest, NineSlicesKeepTheirCornersAndStretchTheRest) {
    // The cut margins are 8 on every side, so a 200 x 100 image keeps 8-unit corners and stretches
    // the rest to 184 x 84.
    SmartPointer<GuiImage> image(CORE_NEW GuiImage(Core::String(NineRegionSkin("nine", 1)), Math::Vector2D(200, 100)));
    image->SetPosition(Math::Vector2D(50, 50));
    ASSERT_EQ(image->GetStateCount(), 1);
    // Slices are ordered from the top row like kRegions. The top row is at y 50 + 100 - 8 = 142,
    // the middle column at x 50 + 8 = 58 and the right column at x 250 - 8 = 242.
    struct Expected {
        float x, y, w, h;
    } const slices[9] = {{50, 142, 8, 8},  {58, 142, 184, 8},  {242, 142, 8, 8},
                         {50, 58, 8, 84},  {58, 58, 184, 84},  {242, 58, 8, 84},
                         {50, 50, 8, 8},   {58, 50, 184, 8},   {242, 50, 8, 8}};
    for (int k = 0; k < 9; ++k) {
        const GUI::TRectangle& slice = image->GetSlice(k);
        EXPECT_EQ(slice.x, slices[k].x) << "slice " << k;
        EXPECT_EQ(slice.y, slices[k].y) << "slice " << k;
        EXPECT_EQ(slice.width, slices[k].w) << "slice " << k;
        EXPECT_EQ(slice.height, slices[k].h) << "slice " << k;
    }
    // The centre's texture corners are the cuts over the picture size: 8 / 64 = 0.125 and 56 / 64
    // = 0.875 across, 8 / 32 = 0.25 and 24 / 32 = 0.75 up.
    const GUI::TRectangle& centre = image->GetSlice(GuiImage::SLICE_CENTRE);
    EXPECT_FLOAT_EQ(centre.pairs[0].u, 0.125f);
    EXPECT_FLOAT_EQ(centre.pairs[0].v, 0.25f);
    EXPECT_FLOAT_EQ(centre.pairs[2].u, 0.875f);
    EXPECT_FLOAT_EQ(centre.pairs[2].v, 0.75f);

    image->Draw(GUI::NRectangle(0, 0, 320, 240));
    // One overlay quad is queued per slice; the queue keeps collecting until Flush.
    EXPECT_EQ(queue.GetOverlayCount(), 9u);
    const FrameBuffer frame = Flush();
    // Each region inside and on both sides of every cut.
    const int xs[] = {50, 57, 58, 150, 241, 242, 249};
    const int ys[] = {50, 57, 58, 100, 141, 142, 149};
    for (int y : ys) {
        for (int x : xs) {
            // This is the same index rule as the picture's, applied to the screen cuts at 58 and
            // 242 (x) and at 58 and 142 (y).
            const int r = RegionColumn(x, 58, 242) + 3 * (2 - RegionColumn(y, 58, 142));
            ExpectPixel(frame, x, y, kRegions[r], "region " + std::to_string(r));
        }
    }
    // The image covers x 50..249 and y 50..149, so these three points just outside it stay black.
    ExpectPixel(frame, 49, 100, {0, 0, 0}, "left of the image");
    ExpectPixel(frame, 250, 100, {0, 0, 0}, "right of the image");
    ExpectPixel(frame, 150, 150, {0, 0, 0}, "above the image");
}

TEST_F(GuiImageTest, StatesSwitchTheAreaAndInvalidOrCurrentOnesChangeNothing) {
    // At its natural 64 x 32 size the image maps the picture 1:1. The point (40, 25) is 30 in and
    // 15 up, which is region 4.
    SmartPointer<GuiImage> image(CORE_NEW GuiImage(Core::String(NineRegionSkin("pair", 2)), Math::Vector2D(64, 32)));
    image->SetPosition(Math::Vector2D(10, 10));
    const GUI::NRectangle screen(0, 0, 320, 240);
    image->Draw(screen);
    ExpectPixel(Flush(), 40, 25, kRegions[4], "state 0 centre");

    // Changing to a new valid state marks the quads for refilling at the next Draw.
    image->SetState(1);
    EXPECT_TRUE(image->IsDirty());
    image->Draw(screen);
    ExpectPixel(Flush(), 40, 25, {127, 0, 127}, "state 1 centre");

    image->Draw(screen);
    EXPECT_FALSE(image->IsDirty());
    // 1 is the current state, and 2, -1 and 1000 are outside the two states. None of them changes
    // the state or marks the image dirty.
    for (int32_t state : {1, 2, -1, 1000}) {
        image->SetState(state);
        EXPECT_EQ(image->GetState(), 1) << state;
        EXPECT_FALSE(image->IsDirty()) << state;
    }
    // The draws above are discarded so the clip check starts from an empty queue.
    Flush();

    // A new clip refills the quads once; the same clip again does not.
    const GUI::NRectangle half(0, 0, 30, 240);
    // The clip is 30 wide. Only the second Draw with the same clip must skip the refill, and the
    // pixel at x 20 is still inside the clip.
    image->SetState(0);
    image->Draw(half);
    image->Draw(half);
    const Pixel left = Flush().At(20, 25);
    EXPECT_TRUE(TestSupport::Near(left, kRegions[4])) << TestSupport::ToString(left);
    EXPECT_FALSE(image->IsDirty());
    // A hidden image queues nothing.
    image->SetVisible(false);
    image->Draw(screen);
    EXPECT_EQ(queue.GetOverlayCount(), 0u);
}

// At width 12 the two 8-unit sides need 16. The centre collapses to 0, and the right column starts
// at 104, overlapping the left column's 100..108.
TEST_F(GuiImageTest, NarrowerThanItsBordersLeavesAnEmptyCentreAndOverlapsTheSides) {
    SmartPointer<GuiImage> image(CORE_NEW GuiImage(Core::String(NineRegionSkin("narrow", 1)), Math::Vector2D(12, 40)));
    image->SetPosition(Math::Vector2D(100, 100));
    EXPECT_EQ(image->GetSlice(GuiImage::SLICE_CENTRE).width, 0.0f);
    EXPECT_EQ(image->GetSlice(GuiImage::SLICE_LEFT).width, 8.0f);
    EXPECT_EQ(image->GetSlice(GuiImage::SLICE_RIGHT).x, 100.0f + 12 - 8);
    image->Draw(GUI::NRectangle(0, 0, 320, 240));
    EXPECT_EQ(queue.GetOverlayCount(), 6u);  // the centre column is not submitted

    // Once the whole image is narrower than one border, the side column is clamped to the image's
    // width.
    image->SetWidth(5);
    EXPECT_EQ(image->GetSlice(GuiImage::SLICE_LEFT).width, 5.0f);  // clamped to the image
}

TEST_F(GuiImageTest, CloneTakesTheNewSkinAndKeepsTheSettings) {
    SmartPointer<GuiImage> image(CORE_NEW GuiImage(Core::String(NineRegionSkin("two", 2)), Math::Vector2D(64, 32)));
    image->SetState(1);
    image->SetOpacity(0.5f);
    image->SetDepth(7);
    image->SetModulationColor(Math::Color(0.5f, 0.25f, 1, 1));
    image->SetVisible(false);
    image->SetPosition(Math::Vector2D(3, 4));
    // The clone is built on a three-area skin while its state, opacity, depth, tint and visibility
    // are carried over from the original.
    SmartPointer<GuiImage> clone = image->CloneWithName(Core::String(NineRegionSkin("other", 3)));
    EXPECT_EQ(clone->GetName(), folder.EnginePath("other"));
    EXPECT_EQ(clone->GetStateCount(), 3);
    EXPECT_EQ(clone->GetState(), 1);
    EXPECT_EQ(clone->GetOpacity(), 0.5f);
    EXPECT_EQ(clone->GetDepth(), 7.0f);
    EXPECT_EQ(clone->GetModulationColor().g, 0.25f);
    EXPECT_FALSE(clone->GetVisible());
    // The position is not carried over; the clone starts at the origin.
    EXPECT_EQ(clone->GetPosition(), Math::Vector2D());
    // The new picture is three 64-wide areas, 192 in all.
    EXPECT_EQ(clone->GetPictureWidth(), 192.0f);
    // A state the new skin does not have falls back to 0.
    EXPECT_EQ(clone->CloneWithName(Core::String(NineRegionSkin("one", 1)))->GetState(), 0);
}

TEST_F(GuiImageTest, DamagedDescriptionsGiveNoRecordsAndDrawNothing) {
    // Words are packed low byte first, matching how the records' own Write lays them out, so whole
    // files can be forged word by word.
    auto bytes = [](std::initializer_list<uint32_t> words) {
        std::vector<uint8_t> out;
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return out;
    };
    // The NaN's bit pattern is copied into a word so it can sit in a record slot like any other
    // float.
    uint32_t nan = 0;
    const float quiet = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&nan, &quiet, 4);
    // Dropping 3 bytes leaves the last float of the only record incomplete.
    std::vector<uint8_t> truncated = Description({{0, 0, 64, 32, 8, 56, 8, 24}});
    truncated.resize(truncated.size() - 3);
    const struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"count 2^31", bytes({0x80000000u, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"count 2^32 - 1", bytes({0xFFFFFFFFu})},
        {"a count beyond the bytes", bytes({3, 0, 0, 64, 32, 8, 56, 8, 24})},
        {"a truncated record", truncated},
        {"NaN", bytes({1, 0, 0, 64, 32, 8, nan, 8, 24})},
        {"infinite", bytes({1, 0, 0, 0x7F800000u, 32, 8, 56, 8, 24})},
    };
    GuiTest::WritePicture(folder.File("bad.png"), 64, 32, [](int, int) { return Pixel{255, 255, 255}; });
    for (const Case& c : cases) {
        folder.Write("bad.gui", c.file);
        // The vector starts with two entries so that the test can see a failed read empty it.
        std::vector<StateRecord> records(2);
        EXPECT_FALSE(GuiImage::ReadDescription(Core::String(folder.File("bad.gui")), records)) << c.what;
        EXPECT_TRUE(records.empty()) << c.what;
        // A bad description leaves the image with no states. Setting a state, resizing and drawing
        // must then all pass without queuing anything.
        SmartPointer<GuiImage> image(CORE_NEW GuiImage(Core::String(folder.EnginePath("bad")), Math::Vector2D(50, 50)));
        EXPECT_EQ(image->GetStateCount(), 0) << c.what;
        image->SetState(0);
        image->SetWidth(80);
        image->Draw(GUI::NRectangle(0, 0, 320, 240));
        EXPECT_EQ(queue.GetOverlayCount(), 0u) << c.what;
    }
    // Bytes after the records are not the records' business.
    std::vector<uint8_t> longer = Description({{0, 0, 64, 32, 8, 56, 8, 24}});
    // A single trailing byte after the complete record is ignored.
    longer.push_back(0);
    folder.Write("bad.gui", longer);
    std::vector<StateRecord> records;
    EXPECT_TRUE(GuiImage::ReadDescription(Core::String(folder.File("bad.gui")), records));
    EXPECT_EQ(records.size(), 1u);
    // A missing file fails as well.
    EXPECT_FALSE(GuiImage::ReadDescription(Core::String(folder.File("missing.gui")), records));
}

TEST_F(GuiImageTest, APictureOfSizeZeroNeverDividesByZero) {
    // A saved block keeps the picture's size; one of 0 x 0 then reaches the
    // texture coordinates at the next size change.
    SmartPointer<GuiImage> image(CORE_NEW GuiImage(Core::String(NineRegionSkin("zero", 1)), Math::Vector2D(90, 40)));
    Core::MemoryFile out;
    image->Save(out);
    std::vector<uint8_t> block(out.GetBuffer().GetData(), out.GetBuffer().GetData() + out.GetBuffer().GetSize());
    // The offset skips a 4-byte length and the name's characters, nine slices of twelve 4-byte
    // values and four more 4-byte values. That lands on the picture's width and height, and the
    // next 8 bytes set both to zero.
    const size_t pictureSize = 4 + image->GetName().size() + 9 * 12 * 4 + 4 * 4;
    std::fill(block.begin() + pictureSize, block.begin() + pictureSize + 8, 0);
    Core::MemoryFile in(block.data(), static_cast<int32_t>(block.size()));
    SmartPointer<GuiImage> loaded(CORE_NEW GuiImage());
    loaded->Load(in);
    ASSERT_FALSE(in.HasFailed());
    ASSERT_EQ(loaded->GetPictureWidth(), 0.0f);
    // Resizing recomputes every slice's texture coordinates against the zero-sized picture, and
    // all of them must stay finite.
    loaded->SetWidth(120);
    for (int k = 0; k < 9; ++k) {
        for (const auto& pair : loaded->GetSlice(k).pairs) {
            EXPECT_TRUE(std::isfinite(pair.u) && std::isfinite(pair.v)) << "slice " << k;
        }
    }
}

TEST_F(GuiImageTest, SavedBlockLoadsIntoARegistryImageAndSavesTheSameBytes) {
    SmartPointer<GuiImage> image(CORE_NEW GuiImage(Core::String(NineRegionSkin("saved", 2)), Math::Vector2D(90, 40)));
    image->SetState(1);
    image->SetPosition(Math::Vector2D(5, 6));
    image->SetOpacity(0.75f);
    image->SetDepth(3);
    image->SetModulationColor(Math::Color(0.1f, 0.2f, 0.3f, 0.4f));
    image->Draw(GUI::NRectangle(0, 0, 100, 100));
    Core::MemoryFile first;
    image->Save(first);

    // An image made by name starts 32 wide, before any loading.
    SmartPointer<GuiImage> loaded(static_cast<GuiImage*>(Core::CreateObjectByName("GUI::GuiImage")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetWidth(), 32.0f);
    Core::MemoryFile in(first.GetBuffer().GetData(), first.GetBuffer().GetSize());
    loaded->Load(in);
    ASSERT_FALSE(in.HasFailed());
    // Load must consume the whole block, not just a prefix of it.
    EXPECT_EQ(in.GetRemaining(), 0);
    // A loaded image is dirty, so the next Draw fills its quads from the loaded state.
    EXPECT_TRUE(loaded->IsDirty());
    EXPECT_TRUE(loaded->GetPicture());
    Core::MemoryFile second;
    loaded->Save(second);
    ASSERT_EQ(second.GetBuffer().GetSize(), first.GetBuffer().GetSize());
    EXPECT_EQ(std::memcmp(second.GetBuffer().GetData(), first.GetBuffer().GetData(), first.GetBuffer().GetSize()), 0);
    loaded->Draw(GUI::NRectangle(0, 0, 100, 100));
    // The original's Draw was never flushed, so its 9 quads are still queued alongside the loaded
    // image's 9.
    EXPECT_EQ(queue.GetOverlayCount(), 18u);

    // A block whose record count overstates what follows fails and draws nothing.
    Core::MemoryFile damaged(first.GetBuffer().GetData(), first.GetBuffer().GetSize() - 40);
    // Cutting 40 bytes off the end leaves the stated record count with too few bytes behind it.
    SmartPointer<GuiImage> refused(CORE_NEW GuiImage());
    refused->Load(damaged);
    EXPECT_TRUE(damaged.HasFailed());
    EXPECT_EQ(refused->GetStateCount(), 0);
    refused->Draw(GUI::NRectangle(0, 0, 100, 100));
    // Flush drains whatever the refused image might have queued.
    Flush();
}

}  // namespace
