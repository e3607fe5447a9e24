// Per-layer static collision files read into a layer of a real game's
// collision engine: what each text adds, in which order, with which Z and
// ids; damaged files; and the files the build generates. Needs a display
// (Xvfb) for the game's window.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_CollisionLayer.h"
#include "collision/Collision_Id.h"
#include "collision/Collision_Shapes.h"
#include "core/Core_File.h"
#include "math/Math_Shapes2D.h"
#include "pal/PAL_FileSystem.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Brimwork::Layer;
using FrameworkTest::SpyFactory;
using FrameworkTest::SpyGame;
using Strings = std::vector<std::string>;

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

class Brimwork_StaticCollision : public ::testing::Test {
protected:
    void SetUp() override {
        // SpyGame opens a real window, so without an X display the test is skipped rather than
        // failed.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        m_game = new SpyGame(new SpyFactory(), 0);
        m_engine = m_game->GetCollisionEngine();
    }
    void TearDown() override {
        // The layers are released before Shutdown, so their destructors clear their shapes from
        // the engine while the game is still up; the second layer goes first, the reverse of the
        // order they were made in.
        m_layer.Release();
        m_first.Release();
        if (m_game) m_game->Shutdown();
    }

    // A fresh engine with two layers; the file goes into the second, so
    // its ids carry layer number 1. The old layers go first: their
    // destructors clear their collision layers' shapes.
    Layer* FreshLayer() {
        m_layer.Release();
        m_first.Release();
        // After Clear the two new layers are expected to take collision ids 0 and 1; the check
        // below fails the test if the numbering did not restart.
        m_engine->Clear();
        m_first = new Layer(0.0f);
        m_layer = new Layer(0.0f);
        EXPECT_EQ(m_layer->GetCollisionId(), 1);
        return m_layer.Get();
    }

    // Reads the text through a file into a fresh layer; returns what the
    // reader answered.
    bool Read(const std::string& text) {
        Layer* layer = FreshLayer();
        // Every read overwrites the same file name in the temp folder, so a later read of that
        // path, as in the user id test, reads the last text written.
        m_folder.Write("shapes.txt", text);
        return layer->ReadStaticCollisionFile(Core::String(m_folder.EnginePath("shapes.txt")));
    }

    // The layer's shapes in slot order, segments first.
    Strings Shapes(const Layer& layer) const {
        Strings out;
        Collision2D::CollisionLayer* shapes = m_engine->GetLayer(layer.GetCollisionId());
        // Slots start at 1, and the loops treat count as including slot 0, so a layer with nothing
        // read gives no strings; the user id test finds the first shape read at slot 1.
        for (int32_t slot = 1; slot < shapes->staticLineSegments.count; ++slot) {
            const Collision2D::StaticCollisionLineSegment* s = shapes->GetStaticLineSegment(slot);
            const Math::LineSegment2D& g = *s->GetLineSegment();
            // Each segment becomes "L Ax Ay Bx By zZ uId"; the record 10,20,30,40,2.7,5 gives "L
            // 10 20 30 40 z2 u5".
            out.push_back("L " + Number(g.A.x) + " " + Number(g.A.y) + " " + Number(g.B.x) + " " + Number(g.B.y) +
                          " z" + std::to_string(s->GetZ_Collision()) + " u" + std::to_string(s->GetUserId()));
        }
        for (int32_t slot = 1; slot < shapes->staticCircles.count; ++slot) {
            const Collision2D::StaticCollisionCircle* c = shapes->GetStaticCircle(slot);
            const Math::Circle2D& g = *c->GetCircle();
            out.push_back("C " + Number(g.center.x) + " " + Number(g.center.y) + " " + Number(g.radius) + " z" +
                          std::to_string(c->GetZ_Collision()) + " u" + std::to_string(c->GetUserId()));
        }
        return out;
    }

    // Saves the whole engine into a memory file and copies its bytes, so two reads of differently
    // laid out texts can be compared byte for byte.
    std::vector<uint8_t> EngineBytes() const {
        Core::MemoryFile file;
        m_engine->Save(file);
        const Core::MemoryBuffer& buffer = file.GetBuffer();
        return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }

    // Members are destroyed in reverse order: the layers go before the game, and the engine
    // pointer, the temp folder and the clock outlive it.
    FrameworkTest::TestClock m_clock;
    TestSupport::TempFolder m_folder;
    Core::SmartPointer<SpyGame> m_game;
    Collision2D::CollisionEngine* m_engine = nullptr;
    Core::SmartPointer<Layer> m_first;
    Core::SmartPointer<Layer> m_layer;
};

// One row of the table: its name goes into SCOPED_TRACE, and the shapes are written the way Shapes
// formats them.
struct TextCase {
    const char* name;
    std::string text;
    bool complete;  // what the reader answers
    Strings shapes;
};

TEST_F(Brimwork_StaticCollision, EachTextAddsItsShapesInFileOrderSegmentsFirst) {
    // A segment record holds six values (two end points, Z, id) and a circle record five (centre,
    // radius, Z, id). Whatever the labels say, the first block is segments and the second circles.
    // Z is truncated and keeps only its low byte: 2.7 gives 2, 256 gives 0, and -1 gives 255,
    // which is stored as 254. Where the answer is false, the records read before the failure stay
    // in the layer.
    const TextCase cases[] = {
        {"no shapes", "Segments 0\nCircles 0\n", true, {}},
        {"one segment, z truncated", "A 1 10,20,30,40,2.7,5 B 0", true, {"L 10 20 30 40 z2 u5"}},
        {"a segment and a circle",
         "Segments 1 0,600,1280,600,1,7 Circles 1 640,300,25,1,8",
         true,
         {"L 0 600 1280 600 z1 u7", "C 640 300 25 z1 u8"}},
        {"labels are ignored: the first block holds segments, the second circles, each in file order",
         "Circles\t2\n-1.5,2e1,3,4,0,1\n5,6,7,8,0,2\nSegments 2\n1,1,.5,0,3\t\t2,2,2,0,4\n",
         true,
         {"L -1.5 20 3 4 z0 u1", "L 5 6 7 8 z0 u2", "C 1 1 0.5 z0 u3", "C 2 2 2 z0 u4"}},
        {"z: low byte of the truncated value, 255 stored as 254, out-of-range values saturate",
         "S 7 0,0,1,1,-1,1 0,0,1,1,256,2 0,0,1,1,255,3 0,0,1,1,3.9,4 0,0,1,1,-0.5,5 0,0,1,1,1e30,6 0,0,1,1,-1e30,7 "
         "C 0",
         true,
         {"L 0 0 1 1 z254 u1", "L 0 0 1 1 z0 u2", "L 0 0 1 1 z254 u3", "L 0 0 1 1 z3 u4", "L 0 0 1 1 z0 u5",
          "L 0 0 1 1 z254 u6", "L 0 0 1 1 z0 u7"}},
        {"any one non-blank character separates, white space may stand before it",
         "S 1 10 ;20 |30\t/40\r\n x2 :5 C 0", true, {"L 10 20 30 40 z2 u5"}},
        {"a negative count reads no record of that kind", "S -3 C 1 1,2,3,0,9", true, {"C 1 2 3 z0 u9"}},
        {"nothing after the last circle is read", "S 0 C 1 1,2,3,0,9 garbage 1,2,3", true, {"C 1 2 3 z0 u9"}},
        {"empty file", "", false, {}},
        {"no count", "Segments\n", false, {}},
        {"a count that does not fit 32 bits", "S 99999999999 1,2,3,4,0,1 C 0", false, {}},
        {"a truncated record adds nothing from its values",
         "S 2 1,2,3,4,0,1 5,6,7", false, {"L 1 2 3 4 z0 u1"}},
        {"a huge count stops at the first value that is not a number",
         "S 2000000000 1,2,3,4,0,1 C 1 1,1,1,0,3", false, {"L 1 2 3 4 z0 u1"}},
        {"a user id beyond 32 bits stops the read", "S 2 1,2,3,4,0,1 1,2,3,4,0,4294967296 C 0", false,
         {"L 1 2 3 4 z0 u1"}},
        {"values separated by white space only add nothing", "S 1 1 2 3 4 0 1 C 0", false, {}},
        {"a bad circle record ends the read after the segments",
         "S 1 1,2,3,4,0,1 C 2 1,1,1,0,3 1,1,x,0,4", false, {"L 1 2 3 4 z0 u1", "C 1 1 1 z0 u3"}},
    };
    // Read makes a fresh layer each time, so no row sees shapes left over from an earlier row.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.text), c.complete);
        EXPECT_EQ(Shapes(*m_layer), c.shapes);
    }
}

TEST_F(Brimwork_StaticCollision, TheFileIdBecomesTheUserIdAndTheEngineNumbersTheShapes) {
    ASSERT_TRUE(Read("A 1 10,20,30,40,2.7,5 B 1 1,2,3,4,6"));
    // The file went into the second layer, whose collision id is 1.
    Collision2D::CollisionLayer* shapes = m_engine->GetLayer(1);
    // (layer << 24) | (Z << 16) | (kind base + slot)
    EXPECT_EQ(m_engine->GetObject((1u << 24) | (2u << 16) | 3536u), shapes->GetStaticLineSegment(1));
    // The circle's record 1,2,3,4,6 carries Z 4, so its Z field is 4; the segment's 2.7 was
    // truncated to 2. The user ids 5 and 6 do not enter these numbers.
    EXPECT_EQ(m_engine->GetObject((1u << 24) | (4u << 16) | 536u), shapes->GetStaticCircle(1));

    // Reading again adds the shapes again, in the next slots.
    ASSERT_TRUE(m_layer->ReadStaticCollisionFile(Core::String(m_folder.EnginePath("shapes.txt"))));
    EXPECT_EQ(Shapes(*m_layer), (Strings{"L 10 20 30 40 z2 u5", "L 10 20 30 40 z2 u5", "C 1 2 3 z4 u6",
                                       "C 1 2 3 z4 u6"}));
}

TEST_F(Brimwork_StaticCollision, CrLfLinesAndSpacesBeforeSeparatorsGiveTheSameEngineBytes) {
    // The same two segments and one circle in plain lines; the next read spreads them over CRLF
    // lines, with spaces and tabs before the commas.
    ASSERT_TRUE(Read("Segments 2\n10,20,30,40,2.7,5\n-1.5,0,7,8,0,1\nCircles 1\n640,300,25,1,8\n"));
    const std::vector<uint8_t> plain = EngineBytes();
    ASSERT_TRUE(Read("Segments\r\n2\r\n10 ,20 ,\r\n30 , 40\r\n ,2.7 ,5\r\n-1.5\t,0 ,7 ,8 ,0 ,1\r\n"
                     "Circles 1\r\n640 ,300 ,25 ,1 ,8\r\n"));
    EXPECT_EQ(EngineBytes(), plain);
}

// A locale whose decimal mark is the comma: a reader that followed the
// process's locale would take "2.7" for 2 and stop.
struct CommaDecimal : std::numpunct<char> {
    // std::locale takes ownership of the facet made with new below and deletes it when the last
    // locale that uses it goes away.
    char do_decimal_point() const override { return ','; }
};

TEST_F(Brimwork_StaticCollision, NumbersAreReadInTheClassicLocaleWhateverTheGlobalOne) {
    // std::locale::global returns the locale it replaces; it is put back before the checks, so the
    // comma locale cannot reach later tests.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const bool complete = Read("S 1 1.5;2.25;3;4;2.7;5 C 0");
    std::locale::global(previous);
    EXPECT_TRUE(complete);
    EXPECT_EQ(Shapes(*m_layer), (Strings{"L 1.5 2.25 3 4 z2 u5"}));
}

TEST_F(Brimwork_StaticCollision, AMissingFileAddsNothing) {
    Layer* layer = FreshLayer();
    EXPECT_FALSE(layer->ReadStaticCollisionFile(Core::String(m_folder.EnginePath("absent.txt"))));
    // A folder path must also give false, just as a missing file does, and add nothing.
    EXPECT_FALSE(layer->ReadStaticCollisionFile(Core::String(m_folder.Path())));  // a folder
    EXPECT_TRUE(Shapes(*layer).empty());
}

TEST_F(Brimwork_StaticCollision, TheGeneratedFilesOfEveryLevelAndLayerLoad) {
    // The generated collision files are looked for beside the test executable.
    const std::string directory = PAL::GetExecutableDirectory().ToStd();
    if (!std::filesystem::exists(directory + "/Resources/Layers Collisions/level0_layer0.txt"))
        GTEST_SKIP() << "the game's resources are not generated (build pyrdon_assets)";
    Layer* layer = FreshLayer();
    int loaded = 0;
    // Nine levels of three layers each, so 27 files are read into one layer in turn. The layer's
    // shapes pile up across the files; only each read's answer is checked.
    for (int level = 0; level < 9; ++level) {
        for (int index = 0; index < 3; ++index) {
            const std::string path = directory + "\\Resources\\Layers Collisions\\level" + std::to_string(level) +
                                     "_layer" + std::to_string(index) + ".txt";
            SCOPED_TRACE(path);
            EXPECT_TRUE(layer->ReadStaticCollisionFile(Core::String(path)));
            ++loaded;
        }
    }
    EXPECT_EQ(loaded, 27);
}

}  // namespace
