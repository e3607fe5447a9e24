#pragma once
// A check mark in a skin, checked or not; checking one radio button unchecks
// the other radio buttons among its parent's children, so the children of
// one parent form one group.

#include <cstdint>

#include "gui/Gui_SkinnedControl.h"

namespace GUI {

// The looks of a radio button skin: records 0..4 unchecked, 5..9 the same
// looks checked.
enum RadioLook : int32_t {
    RADIO_FOCUSED = 0,
    RADIO_NORMAL = 1,
    RADIO_DISABLED = 2,
    RADIO_HOVERED = 3,
    RADIO_PRESSED = 4,
    RADIO_LOOK_COUNT = 5
};

class RadioButton : public SkinnedControl {
    CORE_DECLARE_OBJECT(RadioButton)

public:
    static constexpr float SIZE = 13.0f;

    // A 13 x 13 control at (0, 0) with the "DefaultRadioButtonSkin"; while
    // the GUI root loads, a bare one for Load.
    RadioButton();
    ~RadioButton() override;

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    // Checks the button, then raises the click; nothing while disabled.
    void OnClick() override;
    void Draw(float dt) override;
    // Raises the checked event.
    virtual void OnChecked();

    // Checking an unchecked button raises the checked event, then unchecks
    // its checked siblings; anything else only stores the flag.
    void SetChecked(bool checked);
    bool GetChecked() const { return m_checked; }
    // Takes ownership of the handler.
    void AddCheckedEventHandler(EventHandler* handler);
    EventList& GetCheckedEventList() { return m_checkedEvent; }

    // The skin record of a look for the current checked flag.
    int32_t RecordOf(int32_t look) const { return look + (m_checked ? RADIO_LOOK_COUNT : 0); }

    int32_t SetChecked(lua_State* state);
    int32_t GetChecked(lua_State* state);

protected:
    // The skin takes the record of the look at once.
    void ShowLook(int32_t look) override;

private:
    EventList m_checkedEvent;
    bool m_checked = false;
};

}  // namespace GUI
