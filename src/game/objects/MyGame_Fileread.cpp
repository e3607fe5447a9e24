#include "game/objects/MyGame_Fileread.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(Fileread, "Fileread")
MYGAME_TEXT_MAKER(Fileread)

void Fileread::OnStart() {
    const Readouts::Sizes sizes = Readouts::ReadSizes();
    viewportWidth = sizes.viewportWidth;
    viewportHeight = sizes.viewportHeight;
    resolutionHeight = sizes.resolutionHeight;
    resolutionWidth = sizes.resolutionWidth;
}

void Fileread::Update(float) {
    Readouts::ShowEditorCursor(*this, {viewportWidth, viewportHeight, resolutionHeight, resolutionWidth});
}
