/*
 * Builds the GUI's resource paths by joining folder and file names with backslashes onto the
 * executable's directory, which each call asks the OS layer for again.
 */
#include "gui/Gui_Paths.h"

#include "pal/PAL_FileSystem.h"

namespace GUI {

namespace {

Core::String ResourcesPath() {
    Core::String path = PAL::GetExecutableDirectory();
    path += "\\";
    path += GetResourcesFolderName();
    return path;
}

// The folder is taken by value, so it is extended and returned without touching the caller's
// string.
Core::String Join(Core::String folder, const Core::String& name) {
    folder += "\\";
    folder += name;
    return folder;
}

}  // namespace

Core::String GetResourcesFolderName() { return Core::String("Resources"); }
Core::String GetSkinsPath() { return ResourcesPath() + "\\Skins"; }
Core::String GetOverlaysPath() { return GetSkinsPath() + "\\Overlays"; }
Core::String GetFontsPath() { return ResourcesPath() + "\\Fonts"; }
Core::String GetCursorsPath() { return ResourcesPath() + "\\Cursors"; }
// For the name "Arial" this gives D\Resources\Fonts\Arial\Arial: each font, and likewise each
// skin, lives in a folder of its own name.
Core::String GetFontFile(const Core::String& name) { return Join(Join(GetFontsPath(), name), name); }
Core::String GetSkinFile(const Core::String& name) { return Join(Join(GetSkinsPath(), name), name); }
Core::String GetOverlayFile(const Core::String& name) { return Join(GetOverlaysPath(), name); }
Core::String GetSkinImageFile(const Core::String& name) { return Join(GetSkinsPath(), name); }
Core::String GetCursorFile(const Core::String& name) { return Join(GetCursorsPath(), name); }

}  // namespace GUI
