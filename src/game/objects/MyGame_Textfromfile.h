#pragma once
// A text read from the custom level file.

#include "framework/Brimwork_Text.h"

class Textfromfile : public Brimwork::Text {
    CORE_DECLARE_OBJECT(Textfromfile)
public:
    Textfromfile() = default;
    Textfromfile(const Core::String& text, const Core::String& fontPath) : Brimwork::Text(text, fontPath) {}

protected:
    Textfromfile(const Textfromfile& prototype) : Brimwork::Text(prototype) {}
};
