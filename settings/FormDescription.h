#pragma once
// What a form description holds: the form's own properties and its controls,
// in the order in which they are built. Positions and sizes are pixels at
// 96 pixels per inch; the program declares no DPI awareness, so the system
// scales it as a whole on other screens.

#include <windows.h>

#include <span>

enum class TControlClass { Label, Button, ComboBox, CheckBox, Panel };

struct TFontDescription {
    const wchar_t* Name;
    BYTE Charset;
    int Height;  // negative: the characters' height in pixels
    int Color;   // a system colour index
};

struct TControlDescription {
    const char* Name;
    TControlClass Class;
    const char* Parent = nullptr;  // none: the form itself
    int Left = 0, Top = 0, Width = 0, Height = 0;
    const wchar_t* Caption = L"";
    std::span<const wchar_t* const> Items = {};
    int ItemIndex = -1;
    int TabOrder = -1;  // none: the control takes no place in the tab order
    DWORD Style = 0;    // the window class's own settings
    bool Transparent = false;
    bool Default = false;  // Enter presses it
    bool Cancel = false;   // Esc presses it
    const char* OnClick = nullptr;
};

struct TFormDescription {
    const char* Name;
    const wchar_t* Caption;
    DWORD Style;    // border style and caption-bar buttons
    DWORD ExStyle;  // border style and form style
    int ClientWidth, ClientHeight;
    int Color;  // a system colour index
    TFontDescription Font;
    const char* OnCreate;
    std::span<const TControlDescription> Controls;
};
