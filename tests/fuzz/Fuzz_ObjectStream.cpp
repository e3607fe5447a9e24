// Object streams: the input is a program of reads on one memory stream, each
// step an opcode byte followed by the bytes that read consumes. Objects of
// every registered class are reached both through the full reference form
// and by loading a class picked by its index in the registry. Some classes
// load textures (fonts, sprite sheets), so a GL context is made first; the
// default font's page is kept loaded, as in the game. The GUI root's block,
// its drawing object's block and the GUI rectangles are read too; the root
// is emptied after every input, as the game clears it before a load. A read
// that fails must free every object it made: each step that fails the stream
// is checked against the number of live objects before it (the engine's
// objects live in its memory pool, where the leak sanitizer does not look).

#include "fuzz/Fuzz_Harness.h"

#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_ParticleEmitter.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "fuzz/Fuzz_Device.h"
#include "gui/Gui_Control.h"
#include "gui/Gui_Graphics.h"
#include "gui/Gui_HUD.h"
#include "gui/Gui_Rectangle.h"
#include "pal/PAL_FileSystem.h"
#include "math/Math_Color.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Shapes2D.h"
#include "math/Math_Vector2D.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_JointNail.h"
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_ProgramValues.h"
#include "physics/Physics_RigidBody.h"
#include "support/TestSupport_Streams.h"

namespace {

enum Op : uint8_t {
    ReadObjectOp,
    LoadByIndexOp,
    ReadObjectVectorOp,
    ReadStringOp,
    ReadVector2DOp,
    LoadVector2DOp,
    ReadColorOp,
    LoadMatrix3Op,
    ReadMatrix4x4Op,
    ReadCountOp,
    ReadScalarsOp,
    LoadSegmentOp,
    LoadCircleOp,
    LoadGuiRootOp,
    LoadGuiGraphicsOp,
    ReadGuiRectanglesOp,
    OpCount
};

// The one GUI root of the process, made on first need and kept to the end.
GUI::HUD& GuiRoot() {
    static GUI::HUD* root = new GUI::HUD();
    return *root;
}

const char* NameAt(uint8_t index) {
    const Core::ClassRegistry& registry = Core::ClassRegistry::GetInstance();
    return registry.GetName(index % registry.GetCount());
}

}  // namespace

void FuzzInitialize() {
    Fuzz::StartDevice();
    Fuzz::KeepTexture(PAL::GetExecutableDirectory() + "\\Resources\\Fonts\\DefaultFont\\DefaultFont.png");
    // The root makes its cursors and drawing object once: made inside a
    // step, they would count as objects a failed read left behind.
    GuiRoot();
}

void FuzzOne(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return;
    // Loaded bodies set program-wide physics values; each input starts from
    // the same ones.
    const Physics2D::ProgramValues physics = Physics2D::g_programValues;
    struct RestorePhysics {
        const Physics2D::ProgramValues& saved;
        ~RestorePhysics() { Physics2D::g_programValues = saved; }
    } restorePhysics{physics};
    Core::MemoryFile file(data, static_cast<int32_t>(size));
    // Every root stays alive until the stream is done: the stream's table
    // points at the objects it made without holding them.
    std::vector<Core::ObjectPointer> roots;
    Core::String text = "unchanged";
    while (!file.HasFailed() && file.GetRemaining() > 0) {
        uint8_t op = 0;
        Core::ReadByte(file, op);
        const int32_t liveBefore = Core::Object::GetLiveCount();
        const size_t rootsBefore = roots.size();
        switch (op % OpCount) {
            case ReadObjectOp:
                roots.emplace_back(file.ReadObject());
                break;
            case LoadByIndexOp: {
                uint8_t index = 0;
                Core::ReadByte(file, index);
                if (file.HasFailed()) break;
                Core::ObjectPointer object(Core::CreateObjectByName(NameAt(index)));
                if (!object) __builtin_trap();  // every listed name creates
                roots.push_back(object);
                file.LoadObject(*object);
                break;
            }
            case ReadObjectVectorOp: {
                std::vector<Core::ObjectPointer> list;
                Core::ReadObjectVector(file, list);
                roots.insert(roots.end(), list.begin(), list.end());
                break;
            }
            case ReadStringOp:
                Core::ReadString(file, text);
                break;
            case ReadVector2DOp: {
                Math::Vector2D v;
                Math::ReadVector2D(file, v);
                break;
            }
            case LoadVector2DOp: {
                Math::Vector2D v;
                v.Load(file);
                break;
            }
            case ReadColorOp: {
                Math::Color c;
                Math::ReadColor(file, c);
                break;
            }
            case LoadMatrix3Op: {
                Math::Matrix3 m;
                m.Load(file);
                break;
            }
            case ReadMatrix4x4Op: {
                Math::Matrix4x4 m;
                Math::ReadMatrix4x4(file, m);
                break;
            }
            case ReadCountOp: {
                uint8_t elementBytes = 0;
                int32_t count = 0;
                Core::ReadByte(file, elementBytes);
                if (Core::ReadCount(file, count, elementBytes) &&
                    static_cast<int64_t>(count) * elementBytes > file.GetRemaining())
                    __builtin_trap();  // a count the stream cannot hold passed the check
                break;
            }
            case ReadScalarsOp: {
                int16_t s = 0;
                uint32_t u = 0;
                float f = 0;
                double d = 0;
                bool b = false;
                Core::ReadInt16(file, s);
                Core::ReadUInt32(file, u);
                Core::ReadFloat(file, f);
                Core::ReadDouble(file, d);
                Core::ReadBool(file, b);
                break;
            }
            case LoadSegmentOp: {
                Math::LineSegment2D segment;
                segment.Load(file);
                break;
            }
            case LoadCircleOp: {
                Math::Circle2D circle;
                circle.Load(file);
                break;
            }
            case LoadGuiRootOp:
                GuiRoot().Load(file);
                break;
            case LoadGuiGraphicsOp:
                GuiRoot().GetGraphics()->Load(file);
                break;
            case ReadGuiRectanglesOp: {
                GUI::NRectangle plain;
                GUI::TRectangle textured;
                plain.Read(file);
                textured.Read(file);
                break;
            }
            default:
                break;
        }
        if (file.HasFailed()) {
            // With the roots this step kept let go, nothing it made is left.
            roots.resize(rootsBefore);
            if (Core::Object::GetLiveCount() > liveBefore) __builtin_trap();
        }
    }
    // What loaded without failing must be whole enough to save again.
    if (!file.HasFailed()) {
        Core::MemoryFile out;
        for (const Core::ObjectPointer& root : roots) out.WriteObject(root.Get());
        GuiRoot().Save(out);
    }
    GuiRoot().Clear();
}

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    const Core::ClassRegistry& registry = Core::ClassRegistry::GetInstance();
    for (size_t i = 0; i < registry.GetCount() && i < 256; ++i) {
        const char* name = registry.GetName(i);
        Core::ObjectPointer object(Core::CreateObjectByName(name));
        if (!object) continue;

        Core::MemoryFile reference;
        Core::WriteByte(reference, ReadObjectOp);
        reference.WriteObject(object.Get());
        seeds.Add(std::string("object-") + name, reference);

        Core::MemoryFile direct;
        Core::WriteByte(direct, LoadByIndexOp);
        Core::WriteByte(direct, static_cast<uint8_t>(i));
        object->Save(direct);
        seeds.Add(std::string("load-") + name, direct);

        // The reference header of each class, for nested references.
        Core::MemoryFile word;
        Core::WriteByte(word, 1);
        Core::WriteString(word, name);
        const std::vector<uint8_t> bytes = TestSupport::Bytes(word);
        seeds.AddWord(bytes.data(), bytes.size());
    }

    // Shared objects and a list: the second reference to an object is its id alone.
    {
        Core::ObjectPointer a(Core::CreateObjectByName("Object"));
        Core::ObjectPointer b(Core::CreateObjectByName("Object"));
        Core::MemoryFile file;
        Core::WriteByte(file, ReadObjectVectorOp);
        std::vector<Core::ObjectPointer> list{a, b, a, nullptr};
        Core::WriteObjectVector(file, list);
        Core::WriteByte(file, ReadObjectOp);
        file.WriteObject(b.Get());
        seeds.Add("shared-objects", file);
    }

    // Game objects mounted on a support, one of them twice and one carrying
    // a mount of its own, written inside the support's block and naming it
    // by its id.
    {
        Core::SmartPointer<Brimwork::GameObject> support(new Brimwork::GameObject());
        Core::SmartPointer<Brimwork::GameObject> a(new Brimwork::GameObject());
        Core::SmartPointer<Brimwork::GameObject> b(new Brimwork::GameObject());
        support->SetName("support");
        support->Mount(a.Get());
        support->Mount(b.Get());
        support->Mount(a.Get());
        a->Mount(new Brimwork::GameObject());
        Core::SmartPointer<Brimwork::GameObject> carried(a->GetMount(0));
        Core::MemoryFile file;
        Core::WriteByte(file, ReadObjectOp);
        file.WriteObject(support.Get());
        Core::WriteByte(file, ReadObjectOp);
        file.WriteObject(b.Get());
        seeds.Add("game-object-mounts", file);
    }

    // Rigid bodies of every integrator kind, in motion, holding every force
    // kind and a freed force slot; the second body shares nothing with the
    // first, so both load.
    for (int32_t kind : {0, 1, 2, 3}) {
        Core::SmartPointer<Physics2D::RigidBody> body(new Physics2D::RigidBody(
            Physics2D::MassProperties(2.0f, 3.0f, Math::Vector2D(1.0f, 2.0f)), kind, nullptr, nullptr, nullptr));
        body->SetPosition(Math::Vector2D(10.0f, 20.0f));
        body->SetOrientation(30.0f);
        body->SetVelocity(Math::Vector2D(4.0f, -5.0f));
        body->AddForce(new Physics2D::ConstantForce(Math::Vector2D(1.0f, 2.0f), 5.0f));
        body->AddForce(new Physics2D::DragForce(0.5f, 0.1f));
        body->AddForce(new Physics2D::GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f));
        body->RemoveForce(1);
        body->AccumulateForces(0.02f);
        body->Update(0.02f);
        Core::SmartPointer<Physics2D::RigidBody> copy(new Physics2D::RigidBody(*body, nullptr));
        Core::MemoryFile file;
        Core::WriteByte(file, ReadObjectOp);
        file.WriteObject(body.Get());
        Core::WriteByte(file, ReadObjectOp);
        file.WriteObject(copy.Get());
        seeds.Add("rigid-body-kind-" + std::to_string(kind), file);
    }

    // A GUI root with two trees, a child cut by its parent and every role.
    {
        GUI::HUD& root = GuiRoot();
        for (int i = 0; i < 2; ++i) {
            GUI::Control* top = static_cast<GUI::Control*>(Core::CreateObjectByName("GUI::Control"));
            root.AddForm(top);
            GUI::Control* child = static_cast<GUI::Control*>(Core::CreateObjectByName("GUI::Control"));
            top->AddControl(child);
            child->SetPosition(Math::Vector2D(32.0f, 8.0f));
            child->SetUserData(top);
        }
        root.Update(0.02f);
        root.Update(0.02f);
        root.GetForms()[0]->GetChild(0)->Destroy();
        Core::MemoryFile file;
        Core::WriteByte(file, LoadGuiRootOp);
        root.Save(file);
        Core::WriteByte(file, LoadGuiGraphicsOp);
        root.GetGraphics()->Save(file);
        Core::WriteByte(file, ReadGuiRectanglesOp);
        GUI::NRectangle(1.0f, 2.0f, 3.0f, 4.0f).Write(file);
        GUI::TRectangle(5.0f, 6.0f, 7.0f, 8.0f).Write(file);
        seeds.Add("gui-root", file);
        root.Clear();
    }

    // A physics engine holding two bodies, one freed id and a joint that
    // shares its bodies with the body array.
    {
        const Physics2D::ProgramValues physics = Physics2D::g_programValues;
        Physics2D::PhysicsEngine engine;
        for (int i = 0; i < 3; ++i)
            engine.AddRigidBody(new Physics2D::RigidBody(Physics2D::MassProperties(1.0f, 1.0f, Math::Vector2D()), i,
                                                         nullptr, nullptr, nullptr));
        engine.RemoveRigidBody(2);
        engine.AddJoint(1, 3, new Physics2D::JointNail(Math::Vector2D(1.0f, 0.0f), Math::Vector2D(1.0f, 0.0f),
                                                       Math::Vector2D(0.0f, 1.0f), 30.0f, 0.2f));
        engine.Update(0.02f);
        Core::MemoryFile file;
        Core::WriteByte(file, ReadObjectOp);
        file.WriteObject(&engine);
        seeds.Add("physics-engine", file);
        Physics2D::g_programValues = physics;
    }

    // A sprite of two animations, mirrored, paused on a frame of the second
    // row, with its display settings; its pictures come back by file name.
    {
        Fuzz::StartDevice();
        Core::SmartPointer<Brimwork::SpriteAnimation> walk(
            new Brimwork::SpriteAnimation("\\Resources\\Animations\\walk.png", 2, 2, {0.1f, 0.2f, 0.3f}));
        walk->SetAnimationName("WALK");
        Core::SmartPointer<Brimwork::SpriteAnimation> stand(
            new Brimwork::SpriteAnimation("\\Resources\\Animations\\stand.png", 1, 1, {1.0f}));
        Core::SmartPointer<Brimwork::Sprite> sprite(new Brimwork::Sprite({walk.Get(), stand.Get()}));
        sprite->SetCurrentFrameIndex(2, true);
        sprite->SetFlipHorizontal(true);
        sprite->SetLoop(false);
        sprite->SetAnimationSpeed(0.5f);
        sprite->Play(true);
        sprite->SetCollisionActorIndex(3);
        sprite->SetVisibleCollisionData(true);
        Core::MemoryFile file;
        Core::WriteByte(file, ReadObjectOp);
        file.WriteObject(sprite.Get());
        seeds.Add("sprite", file);
    }

    // Every value form once.
    Core::MemoryFile values;
    Core::WriteByte(values, ReadStringOp);
    Core::WriteString(values, "Resources\\Fonts\\font.fbf");
    Core::WriteByte(values, ReadStringOp);
    Core::WriteString(values, "");
    Core::WriteByte(values, ReadVector2DOp);
    Math::WriteVector2D(values, Math::Vector2D(1.5f, -2.0f));
    Core::WriteByte(values, LoadVector2DOp);
    Math::Vector2D(0.25f, 8.0f).Save(values);
    Core::WriteByte(values, ReadColorOp);
    Math::WriteColor(values, Math::Color(1.0f, 0.5f, 0.25f, 1.0f));
    Core::WriteByte(values, LoadMatrix3Op);
    Math::Matrix3().Save(values);
    Core::WriteByte(values, ReadMatrix4x4Op);
    Math::WriteMatrix4x4(values, Math::Matrix4x4::Translation(1.0f, 2.0f, 3.0f));
    Core::WriteByte(values, ReadCountOp);
    Core::WriteByte(values, 4);
    Core::WriteInt32(values, 2);
    Core::WriteInt32(values, 7);
    Core::WriteInt32(values, 9);
    Core::WriteByte(values, ReadScalarsOp);
    Core::WriteInt16(values, -3);
    Core::WriteUInt32(values, 0xDEADBEEFu);
    Core::WriteFloat(values, 3.5f);
    Core::WriteDouble(values, -0.125);
    Core::WriteBool(values, true);
    Core::WriteByte(values, LoadSegmentOp);
    Math::LineSegment2D(Math::Vector2D(0.0f, 1.0f), Math::Vector2D(-4.0f, 2.5f)).Save(values);
    Core::WriteByte(values, LoadCircleOp);
    Math::Circle2D(Math::Vector2D(3.0f, 3.0f), 0.5f).Save(values);
    seeds.Add("values", values);

    // ------------------------------------------------ particle systems
    // Warmed-up systems with live particles, one of each emitter kind; their
    // textures need the device.
    Fuzz::StartDevice();
    const std::vector<Brimwork::ParticleEmitter*> emitters{
        new Brimwork::PointEmitter(Math::Vector2D(1.0f, 2.0f), 25.0f, 150.0f),
        new Brimwork::LineEmitter(Math::Vector2D(-5.0f, 0.0f), Math::Vector2D(5.0f, 1.0f)),
        new Brimwork::CircleEmitter(),
        new Brimwork::DiskEmitter(),
        new Brimwork::RectangleEmitter(0.0f, 0.0f, 10.0f, 5.0f),
        new Brimwork::FilledRectangleEmitter(0.0f, 0.0f, 10.0f, 5.0f),
        new Brimwork::ParticleEmitter(),
    };
    for (Brimwork::ParticleEmitter* emitter : emitters) {
        Core::SmartPointer<Brimwork::ParticleSystem> system(
            new Brimwork::ParticleSystem("\\fuzz\\particle.png", 6, 64.0f, Math::Vector2D(0.0f, -10.0f)));
        system->SetEmitter(emitter);
        system->SetParticleDirection(1);
        system->SetParticleLifeTime(0.05f, 0.2f);
        system->WarmUp(0.1f);
        Core::MemoryFile file;
        Core::WriteByte(file, ReadObjectOp);
        file.WriteObject(system.Get());
        seeds.Add(std::string("particles-") + emitter->GetClassName(), file);
    }
}
