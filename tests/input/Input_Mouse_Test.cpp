/*
 * Checks MouseImp against a FakeInputSource that supplies button states, the cursor position, the
 * window's client rectangle and the cursor display count. Most tests start from ReadyMouse: a live
 * mouse bound to TestWindow, whose client area is 1280 x 720 at screen (100, 50), already updated
 * past its start latch. Each later Update samples buttons 0 to 2 and turns the screen cursor into
 * client coordinates counted up from the bottom-left and clamped to the client area. Live mice
 * hand out their state through GetChanges and GetSnapshot; remote mice from CreateRemote take
 * state in through ApplyChanges and ApplySnapshot without sampling the source.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/Input_MouseImp.h"
#include "os/OS_Window.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_Objects.h"

using Input::KeyRecord;
using Input::MouseChangeRecord;
using Input::MouseImp;

namespace {

using TestSupport::FakeInputSource;
using TestSupport::StateFlags;
using TestSupport::TestWindow;

using Release = TestSupport::ReleaseObject;
using MousePtr = std::unique_ptr<MouseImp, Release>;

// A live mouse past its start latch.
MousePtr ReadyMouse(FakeInputSource& source) {
    MousePtr m(MouseImp::Create());
    m->SetWindow(TestWindow());
    // The latch's memory of the cursor is shared by every mouse: the first
    // update may still see a move made for another mouse.
    m->Update();
    m->Update();
    (void)source;
    return m;
}

}  // namespace

// Left, middle and right virtual keys are buttons 0, 1 and 2; while one button changes, the other
// two stay idle.
TEST(Mouse, ButtonFlagsAcrossUpdates) {
    struct Case {
        int vk;
        int button;
    } cases[] = {{OS::VK_LBUTTON, 0}, {OS::VK_MBUTTON, 1}, {OS::VK_RBUTTON, 2}};
    for (const Case& c : cases) {
        FakeInputSource source;
        MousePtr m = ReadyMouse(source);
        const bool down[] = {true, true, false, false, true, false, true};
        // Traced: a held button is PTD then P, U on the update after release, then empty; a press
        // right after a U update is new again.
        const char* expected[] = {"PTD", "P", "U", "", "PTD", "U", "PTD"};
        for (size_t i = 0; i < std::size(down); ++i) {
            source.SetKey(c.vk, down[i]);
            m->Update();
            EXPECT_EQ(StateFlags(*m, c.button), expected[i]) << "button " << c.button << ", update " << i + 1;
            for (int other = 0; other < 3; ++other) {
                if (other != c.button) {
                    EXPECT_EQ(StateFlags(*m, other), "");
                }
            }
        }
    }
}

// With every virtual key down, only button numbers 0 to 2 answer; -1, 3, 4 and 1000 give no flags.
TEST(Mouse, ButtonsOutsideZeroToTwoAreNeverPressed) {
    FakeInputSource source;
    MousePtr m = ReadyMouse(source);
    for (int vk = 0; vk < 256; ++vk) source.SetKey(vk, true);
    m->Update();
    for (int button : {-1, 3, 4, 1000}) EXPECT_EQ(StateFlags(*m, button), "") << button;
    EXPECT_EQ(StateFlags(*m, 0), "PTD");
}

// No window here; the latch alone keeps the held left button unreported until an update sees it
// up.
TEST(Mouse, StartLatchWaitsForButtonsUp) {
    FakeInputSource source;
    source.SetKey(OS::VK_LBUTTON, true);
    MousePtr m(MouseImp::Create());
    for (int i = 0; i < 3; ++i) {
        m->Update();
        EXPECT_EQ(StateFlags(*m, 0), "");
    }
    source.SetKey(OS::VK_LBUTTON, false);
    m->Update();
    source.SetKey(OS::VK_LBUTTON, true);
    m->Update();
    EXPECT_EQ(StateFlags(*m, 0), "PTD");
}

TEST(Mouse, StartLatchWaitsForTheCursorToRest) {
    FakeInputSource source;
    MousePtr m = ReadyMouse(source);
    // Reset arms the start latch again.
    m->Reset();
    for (int i = 0; i < 3; ++i) {
        source.cursorX += 5;
        source.SetKey(OS::VK_RBUTTON, i == 2);
        // The cursor moves 5 pixels on each update, so the latch stays shut and neither the move
        // nor the right button pressed on the third update is reported.
        m->Update();
        EXPECT_FALSE(m->IsMoved());
        EXPECT_EQ(StateFlags(*m, 2), "");
    }
    source.SetKey(OS::VK_RBUTTON, false);
    m->Update();  // at rest: sampling resumes
    source.cursorX += 5;
    m->Update();
    // Once one update sees the cursor still and every button up, the next move is reported.
    EXPECT_TRUE(m->IsMoved());
}

TEST(Mouse, ResetClearsButtonsAndRereadsTheCursor) {
    FakeInputSource source;
    MousePtr m = ReadyMouse(source);
    source.SetKey(OS::VK_LBUTTON, true);
    source.cursorX = 300;
    m->Update();
    ASSERT_TRUE(m->IsMoved());
    source.cursorX = 400;
    // Reset reads the cursor at once, so the position is 300 before any further Update, and
    // movement and buttons are cleared.
    m->Reset();
    EXPECT_FALSE(m->IsMoved());
    EXPECT_EQ(StateFlags(*m, 0), "");
    EXPECT_EQ(m->GetPositionX(), 300);  // client x of screen x 400
    m->Update();                        // button still down: latched
    EXPECT_EQ(StateFlags(*m, 0), "");
    MouseChangeRecord record;
    std::vector<uint8_t> buttons;
    std::vector<KeyRecord> records;
    // The held left button keeps the latch shut, so there is nothing to hand out.
    EXPECT_FALSE(m->GetChanges(record, buttons, records));
}

// Traced with the area at (100, 50): x is sx - 100 and y is 719 - (sy - 50), each clamped to
// 0..1279 and 0..719; (740, 410) gives (640, 359), and x = 1380 is outside the area and clamps to
// 1279.
TEST(Mouse, ClientCoordinatesFromTheBottomLeftAndClamped) {
    // Client area 1280 x 720 at screen (100, 50).
    struct Case {
        int sx, sy;
        int x, y;
        bool inWindow;
    } cases[] = {
        {100, 50, 0, 719, true},       // top-left pixel
        {1379, 769, 1279, 0, true},    // bottom-right pixel
        {740, 410, 640, 359, true},
        {99, 49, 0, 719, false},       // left of and above the window
        {1380, 500, 1279, 269, false}, // the right edge is outside
        {500, 770, 400, 0, false},     // the bottom edge is outside
        {-5000, 90000, 0, 0, false},
    };
    for (const Case& c : cases) {
        FakeInputSource source;
        MousePtr m = ReadyMouse(source);
        source.cursorX = c.sx;
        source.cursorY = c.sy;
        m->Update();
        int32_t x = -1, y = -1;
        m->GetClientPosition(x, y);
        EXPECT_EQ(x, c.x) << c.sx << "," << c.sy;
        EXPECT_EQ(y, c.y) << c.sx << "," << c.sy;
        EXPECT_EQ(m->GetPositionX(), c.x);
        EXPECT_EQ(m->GetPositionY(), c.y);
        EXPECT_EQ(m->GetPosition(), Math::Vector2D(static_cast<float>(c.x), static_cast<float>(c.y)));
        EXPECT_EQ(m->IsInWindow(), c.inWindow) << c.sx << "," << c.sy;
    }
}

// Where the window shows the game's 1280 x 720 frame scaled (a full screen at
// the desktop's size), positions are the frame pixels drawn under the cursor,
// the bands beside the frame are not in the window, and SetPosition puts the
// cursor on the pixel that shows the frame position.
TEST(Mouse, PositionsOfAScaledFrameAreTheFramePixelsDrawnThere) {
    OS::WindowHandle* window = TestWindow()->GetHandle();
    // A real window handle is needed to set a frame size, so the test skips without a display.
    if (!window) GTEST_SKIP() << "no display (run under xvfb-run)";
    OS::SetWindowFrameSize(window, 1280, 720);
    struct Case {
        OS::ClientRect client;
        int sx, sy;
        int x, y;
        bool inWindow;
    } cases[] = {
        // 640 x 480: half the size, bands of 60 rows above and below.
        {{100, 50, 640, 480}, 100, 110, 1, 719, true},     // the frame's top-left pixel
        {{100, 50, 640, 480}, 739, 469, 1279, 1, true},    // its bottom-right pixel
        {{100, 50, 640, 480}, 420, 60, 641, 719, false},   // the band above
        {{100, 50, 640, 480}, 420, 529, 641, 0, false},    // the band below
        // 1920 x 1080: one and a half times, no bands; "start" of the title
        // menu, frame pixel (562, 272) from the top.
        {{0, 0, 1920, 1080}, 843, 408, 562, 447, true},
        {{0, 0, 1920, 1080}, 1919, 0, 1279, 719, true},
        // The frame's own size: as it is.
        {{0, 0, 1280, 720}, 562, 272, 562, 447, true},
    };
    for (const Case& c : cases) {
        FakeInputSource source;
        source.client = c.client;
        MousePtr m = ReadyMouse(source);
        source.cursorX = c.sx;
        source.cursorY = c.sy;
        m->Update();
        int32_t x = -1, y = -1;
        m->GetClientPosition(x, y);
        EXPECT_EQ(x, c.x) << c.client.width << ": " << c.sx << "," << c.sy;
        EXPECT_EQ(y, c.y) << c.client.width << ": " << c.sx << "," << c.sy;
        EXPECT_EQ(m->IsInWindow(), c.inWindow) << c.client.width << ": " << c.sx << "," << c.sy;
    }
    FakeInputSource source;
    source.client = {100, 50, 640, 480};
    MousePtr m = ReadyMouse(source);
    m->SetPosition(0, 0);
    EXPECT_EQ(source.cursorX, 100);
    // Frame position (0, 0) is the bottom-left frame pixel: the last screen row above the 60-row
    // lower band, 50 + 480 - 60 - 1 = 469.
    EXPECT_EQ(source.cursorY, 50 + 480 - 60 - 1);
    m->SetPosition(1279, 719);
    EXPECT_EQ(source.cursorX, 100 + 639);
    // The top-right frame pixel lands on the area's last column and the first row below the upper
    // band.
    EXPECT_EQ(source.cursorY, 50 + 60);
    // Size 0 x 0 takes the frame scaling off the shared test window so later tests see its client
    // area unscaled.
    OS::SetWindowFrameSize(window, 0, 0);
}

// A mouse never given a window reports (0, 0), counts as outside any window and does not move the
// cursor on SetPosition.
TEST(Mouse, WithoutAWindow) {
    FakeInputSource source;
    source.cursorX = 500;
    source.cursorY = 500;
    MousePtr m(MouseImp::Create());
    m->Update();
    int32_t x = -1, y = -1;
    m->GetClientPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(m->IsInWindow());
    m->SetPosition(10, 10);
    EXPECT_EQ(source.cursorX, 500);
    EXPECT_EQ(m->GetWindow(), nullptr);
}

TEST(Mouse, SetPositionMovesTheSystemCursor) {
    FakeInputSource source;
    MousePtr m = ReadyMouse(source);
    // Client (0, 0) is the bottom-left pixel, so the cursor goes to screen (100, 50 + 719); the
    // stored position follows at once, before any Update.
    m->SetPosition(0, 0);
    EXPECT_EQ(source.cursorX, 100);
    EXPECT_EQ(source.cursorY, 50 + 719);
    int32_t x = -1, y = -1;
    m->GetClientPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    m->SetPosition(1279, 719);
    EXPECT_EQ(source.cursorX, 1379);
    EXPECT_EQ(source.cursorY, 50);
    // The first Update compares with the cursor from the last update, before SetPosition, so it
    // sees a move; the second sees none.
    m->Update();
    EXPECT_TRUE(m->IsMoved());  // against the cursor of the previous update
    m->Update();
    EXPECT_FALSE(m->IsMoved());
}

// ShowCursor moves the display count until it reaches 0 when showing and -1 when hiding, traced
// from -3 up to 0 and from 2 down to -1; a remote mouse makes no show calls at all.
TEST(Mouse, ShowCursorDrivesTheDisplayCount) {
    FakeInputSource source;
    MousePtr m = ReadyMouse(source);
    source.displayCount = -3;
    m->ShowCursor(true);
    EXPECT_EQ(source.displayCount, 0);
    EXPECT_TRUE(m->IsCursorVisible());
    source.displayCount = 2;
    m->ShowCursor(false);
    EXPECT_EQ(source.displayCount, -1);
    EXPECT_FALSE(m->IsCursorVisible());

    MousePtr remote(MouseImp::CreateRemote());
    int calls = source.showCalls;
    remote->ShowCursor(true);
    EXPECT_EQ(source.showCalls, calls);
}

TEST(Mouse, ChangeExport) {
    FakeInputSource source;
    source.cursorX = 200;
    source.cursorY = 100;
    MousePtr m = ReadyMouse(source);
    MouseChangeRecord record;
    std::vector<uint8_t> buttons{7};
    std::vector<KeyRecord> records;
    m->Update();
    // Nothing moved or pressed: GetChanges is false and leaves the button list alone, but the
    // record is still filled with the current position.
    EXPECT_FALSE(m->GetChanges(record, buttons, records));
    EXPECT_EQ(buttons, std::vector<uint8_t>{7});
    EXPECT_EQ(record.x, 200);
    EXPECT_EQ(record.moved, 0);

    source.cursorX = 210;
    m->Update();
    EXPECT_TRUE(m->GetChanges(record, buttons, records));  // moved, no button
    EXPECT_EQ(record.moved, 1);
    EXPECT_EQ(record.x, 210);
    EXPECT_EQ(record.previousX, 210);

    source.SetKey(OS::VK_LBUTTON, true);
    m->Update();
    ASSERT_TRUE(m->GetChanges(record, buttons, records));
    // The button list holds only pressed buttons, ascending, each paired with its record; the
    // right button pressed on this update is the new one.
    EXPECT_EQ(buttons, std::vector<uint8_t>{0});
    source.SetKey(OS::VK_RBUTTON, true);
    m->Update();
    ASSERT_TRUE(m->GetChanges(record, buttons, records));
    EXPECT_EQ(buttons, (std::vector<uint8_t>{0, 2}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].triggered, 1);
    EXPECT_EQ(records[0].triggered, 0);

    uint8_t bytes[MouseChangeRecord::SIZE];
    // Traced into 20 bytes as five 4-byte little-endian fields: -2 becomes FE FF FF FF, and
    // 0x01020304 becomes 04 03 02 01.
    record = MouseChangeRecord{-2, 3, 1, 0x01020304, -1};
    record.ToBytes(bytes);
    const std::vector<uint8_t> expected{0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 1,    0,    0,    0,
                                        4,    3,    2,    1,    0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 20), expected);
    bytes[9] = 0xAA;  // reserved bytes are not read
    MouseChangeRecord back = MouseChangeRecord::FromBytes(bytes);
    EXPECT_EQ(back.previousX, -2);
    EXPECT_EQ(back.previousY, 3);
    EXPECT_EQ(back.moved, 1);
    EXPECT_EQ(back.x, 0x01020304);
    EXPECT_EQ(back.y, -1);
}

TEST(Mouse, ApplyChangesReplaysPositionAndButtons) {
    FakeInputSource source;
    for (bool remote : {false, true}) {
        MousePtr m(remote ? MouseImp::CreateRemote() : MouseImp::Create());
        // Both modes take changes; {0, 2} pair with the two records in order, so button 0 gets the
        // record that renders as PTD and button 2 the one that renders as P.
        m->ApplyChanges(MouseChangeRecord{0, 0, 0, 150, 60}, {0, 2}, {KeyRecord{1, 1, 1, 1, 0}, KeyRecord{1, 0, 1, 0, 0}});
        EXPECT_TRUE(m->IsMoved());
        EXPECT_EQ(StateFlags(*m, 0), "PTD");
        EXPECT_EQ(StateFlags(*m, 2), "P");
        // Empty lists clear every button, and moved 0 gives IsMoved false even though the position
        // is unchanged.
        m->ApplyChanges(MouseChangeRecord{0, 0, 0, 150, 60}, {}, {});
        EXPECT_FALSE(m->IsMoved());
        EXPECT_EQ(StateFlags(*m, 0), "");

        // Damaged lists: a button that names nothing, unequal lengths.
        m->ApplyChanges(MouseChangeRecord{0, 0, 0, 150, 60}, {3, 255, 1, 2},
                        {KeyRecord{1, 0, 1, 0, 0}, KeyRecord{1, 0, 1, 0, 0}, KeyRecord{1, 0, 1, 0, 0}});
        EXPECT_EQ(StateFlags(*m, 1), "P");
        EXPECT_EQ(StateFlags(*m, 2), "");
        EXPECT_EQ(StateFlags(*m, 3), "");
    }
    MousePtr live = ReadyMouse(source);
    // On a live mouse with a window the applied position is a screen position: (120, 750) becomes
    // client (20, 719 - 700 = 19).
    live->ApplyChanges(MouseChangeRecord{0, 0, 0, 100 + 20, 50 + 700}, {}, {});
    EXPECT_EQ(live->GetPositionX(), 20);
    EXPECT_EQ(live->GetPositionY(), 19);
}

TEST(Mouse, SnapshotByteForm) {
    FakeInputSource source;
    source.cursorX = 100 + 0x123;
    source.cursorY = 50 + 719 - 7;
    MousePtr live = ReadyMouse(source);
    source.SetKey(OS::VK_RBUTTON, true);
    source.cursorX += 0;
    live->Update();
    const uint8_t* bytes = nullptr;
    int32_t size = 0;
    live->GetSnapshot(bytes, size);
    // The cursor sits at client (0x123, 7), which shows up in bytes 16 to 23 as little-endian
    // values.
    ASSERT_EQ(size, 28);
    const std::vector<uint8_t> expected{0, 0, 0, 0, 0,  0, 0, 0, 0, 0,  1, 1, 1, 1, 0, 0,
                                        0x23, 0x01, 0, 0, 7, 0, 0, 0, 1, 0, 1, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), expected);

    MousePtr remote(MouseImp::CreateRemote());
    std::vector<uint8_t> message(bytes, bytes + size);
    message[15] = 0x77;  // reserved
    message[25] = 1;
    message[26] = 0;
    // 27 bytes is rejected outright, so the right button stays unpressed.
    remote->ApplySnapshot(message.data(), 27);  // only exactly 28 bytes
    EXPECT_FALSE(remote->IsPressed(2));
    remote->ApplySnapshot(message.data(), 28);
    EXPECT_EQ(StateFlags(*remote, 2), "PTD");
    EXPECT_TRUE(remote->IsInWindow());
    // The edited bytes change the remote's moved and cursor answers; the reserved byte edit has no
    // effect on them.
    EXPECT_TRUE(remote->IsMoved());
    EXPECT_FALSE(remote->IsCursorVisible());
    EXPECT_EQ(remote->GetPositionX(), 0x123);
    EXPECT_EQ(remote->GetPositionY(), 7);
    remote->GetSnapshot(bytes, size);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0);

    // A remote mouse ignores the hardware and the calls that would bind it.
    source.SetKey(OS::VK_RBUTTON, false);
    // Update, Reset and SetWindow do nothing on a remote mouse: no window is bound and the applied
    // button state survives the hardware release.
    remote->Update();
    remote->Reset();
    remote->SetWindow(TestWindow());
    EXPECT_EQ(remote->GetWindow(), nullptr);
    EXPECT_EQ(StateFlags(*remote, 2), "PTD");

    // A live mouse ignores snapshots.
    live->ApplySnapshot(message.data(), 28);
    EXPECT_EQ(StateFlags(*live, 2), "PTD");
    // The live mouse still sees the source, where the right button is now up, so its next update
    // is U.
    live->Update();
    EXPECT_EQ(StateFlags(*live, 2), "U");
}

// As with the keyboard, only a live mouse is the instance, and releasing it clears the instance
// again.
TEST(Mouse, LiveInstance) {
    FakeInputSource source;
    EXPECT_EQ(Input::Mouse::GetInstance(), nullptr);
    {
        MousePtr live(MouseImp::Create());
        MousePtr remote(MouseImp::CreateRemote());
        EXPECT_EQ(Input::Mouse::GetInstance(), live.get());
    }
    EXPECT_EQ(Input::Mouse::GetInstance(), nullptr);
}
