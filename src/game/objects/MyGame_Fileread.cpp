/*
 * Takes the viewport and resolution sizes once on start. It saves and restores them after the
 * text's own block, and hands them to the editor cursor readout on every update.
 */
#include "game/objects/MyGame_Fileread.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"

CORE_IMPLEMENT_CLONED_OBJECT(Fileread, "Fileread")
MYGAME_TEXT_MAKER(Fileread)

void Fileread::Save(Core::File& file) {
    Brimwork::Text::Save(file);
    // Load reads the four fields in this same order; resolution height comes before width in both.
    SavedFields::Save(file, std::tie(viewportWidth, viewportHeight, resolutionHeight, resolutionWidth));
}

void Fileread::Load(Core::File& file) {
    Brimwork::Text::Load(file);
    // Unlike Save, Load passes SavedRanges::FILE_READ with the loaded values.
    SavedFields::Load(file, std::tie(viewportWidth, viewportHeight, resolutionHeight, resolutionWidth),
                      SavedRanges::FILE_READ);
}

void Fileread::OnStart() {
    const Readouts::Sizes sizes = Readouts::ReadSizes();
    viewportWidth = sizes.viewportWidth;
    viewportHeight = sizes.viewportHeight;
    resolutionHeight = sizes.resolutionHeight;
    resolutionWidth = sizes.resolutionWidth;
}

void Fileread::Update(float) {
    // The braced list keeps the saved field order, with resolution height before width.
    Readouts::ShowEditorCursor(*this, {viewportWidth, viewportHeight, resolutionHeight, resolutionWidth});
}
