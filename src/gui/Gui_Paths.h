#pragma once
// Where the GUI finds its resources: skins, overlays, fonts and cursors under
// the executable's "Resources" folder. Paths keep the engine's backslashes;
// the OS layer resolves them at every open.

#include "core/Core_String.h"

namespace GUI {

// "Resources".
Core::String GetResourcesFolderName();
// D\Resources\Skins, with D the executable's directory.
Core::String GetSkinsPath();
// The skins path + "\Overlays".
Core::String GetOverlaysPath();
// D\Resources\Fonts.
Core::String GetFontsPath();
// D\Resources\Cursors.
Core::String GetCursorsPath();
// Fonts path + "\NAME\NAME": the font cache adds ".png" and ".fbf".
Core::String GetFontFile(const Core::String& name);
// Skins path + "\NAME\NAME": the nine-slice image adds ".gui" and ".png".
Core::String GetSkinFile(const Core::String& name);
// Overlays path + "\NAME"; the name carries its extension.
Core::String GetOverlayFile(const Core::String& name);
// Skins path + "\NAME"; the name carries its extension.
Core::String GetSkinImageFile(const Core::String& name);
// Cursors path + "\NAME"; the name carries its extension.
Core::String GetCursorFile(const Core::String& name);

}  // namespace GUI
