// Nine-slice descriptions (.gui): the input is the description file of a
// skin whose picture is kept loaded. The file is read on its own and as the
// skin of an image, whose every state is then shown at several sizes and
// drawn under a GUI root, saved and loaded into an image of the registry.
// Seeded with the generated skins' descriptions.

#include "fuzz/Fuzz_Harness.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/Core_File.h"
#include "fuzz/Fuzz_Device.h"
#include "gui/Gui_GuiImage.h"
#include "gui/Gui_HUD.h"
#include "os/OS_Image.h"
#include "pal/PAL_FileSystem.h"

namespace {

using GUI::GuiImage;

std::string SkinBase() { return Fuzz::ScratchFolder() + "/Skin"; }

// The one GUI root of the process: images draw with its drawing object.
GUI::HUD& GuiRoot() {
    static GUI::HUD* root = new GUI::HUD();
    return *root;
}

}  // namespace

void FuzzInitialize() {
    Fuzz::StartDevice();
    OS::Image picture;
    picture.width = 64;
    picture.height = 32;
    picture.pixels.assign(64 * 32 * 4, 255);
    if (!OS::WriteImageFile(SkinBase() + ".png", picture, OS::ImageFileKind::PNG)) std::abort();
    Fuzz::KeepTexture(Core::String(SkinBase() + ".png"));
    GuiRoot();
}

void FuzzOne(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return;
    Fuzz::WriteScratchFile("Skin.gui", data, size);

    std::vector<GUI::StateRecord> records;
    Core::MemoryFile memory(data, static_cast<int32_t>(size));
    const bool read = GuiImage::ReadDescription(memory, records);
    if (!read && !records.empty()) std::abort();  // a refused file leaves no record

    Core::SmartPointer<GuiImage> image(CORE_NEW GuiImage(Core::String(SkinBase()), Math::Vector2D(40, 30)));
    if (image->GetStateCount() != static_cast<int32_t>(records.size())) std::abort();
    const GUI::NRectangle clips[] = {{0, 0, 64, 64}, {10, 5, 20, 20}};
    const int32_t states = std::min(image->GetStateCount(), 8);
    for (int32_t state = -1; state <= states; ++state) {
        image->SetState(state);
        for (float width : {0.0f, 3.0f, 100.0f}) {
            image->SetWidth(width);
            image->SetHeight(width / 2);
            for (const GUI::NRectangle& clip : clips) image->Draw(clip);
        }
    }

    Core::MemoryFile saved;
    image->Save(saved);
    Core::SmartPointer<GuiImage> loaded(CORE_NEW GuiImage());
    loaded->Load(saved);
    if (saved.HasFailed() || saved.GetRemaining() != 0) std::abort();  // its own block must load whole
    loaded->Draw(clips[0]);
}

namespace {

// The generated skins' layouts, written when the tree is not built (the
// smoke run builds without assets).
std::vector<GUI::StateRecord> Layout(const std::string& skin) {
    std::vector<GUI::StateRecord> records;
    if (skin == "DefaultFormSkin") {
        records = {{0, 224, 256, 32, 8, 248, 4, 28}, {0, 0, 8, 216, 2, 6, 8, 208}, {8, 0, 8, 216, 2, 6, 8, 208},
                   {0, 216, 256, 8, 8, 248, 2, 6}};
        for (float x : {16.0f, 36.0f, 56.0f}) records.push_back({x, 0, 20, 20, 4, 16, 4, 16});
    } else if (skin == "DefaultButtonSkin") {
        for (int k = 0; k < 5; ++k) records.push_back({0, 32.0f * k, 64, 32, 4, 60, 4, 28});
    } else {
        for (int k = 0; k < 10; ++k) records.push_back({13.0f * k, 0, 13, 13, 3, 10, 3, 10});
    }
    return records;
}

}  // namespace

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    const std::string skins = PAL::GetExecutableDirectory().ToStd() + "/Resources/Skins/";
    for (const std::string skin : {"DefaultFormSkin", "DefaultButtonSkin", "DefaultRadioButtonSkin"}) {
        std::ifstream file(skins + skin + "/" + skin + ".gui", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!bytes.empty()) {
            seeds.Add(skin, bytes);
            continue;
        }
        const std::vector<GUI::StateRecord> records = Layout(skin);
        Core::MemoryFile made;
        Core::WriteUInt32(made, static_cast<uint32_t>(records.size()));
        for (const GUI::StateRecord& record : records) record.Write(made);
        seeds.Add(skin, made);
    }
}
