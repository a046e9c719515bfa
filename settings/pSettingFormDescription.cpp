/*
 * Describes the settings dialog as data: the window styles, the font and client size, and each
 * control's class, position, caption, tab order and style. Each control Name and each OnClick or
 * OnCreate string matches an entry of TSettingForm::Published. Parent names a control listed
 * earlier in the array, as Panel1 comes before its two labels.
 */
#include "pSettingForm.h"

namespace {

// The item order is the stored mode number: index 0, 1 and 2 are what FormCreate puts in ItemIndex
// and what OK writes back, the same order as TBinocle::RenderingMode.
const wchar_t* const RenderingModes[] = {L"SxS Parallel", L"SxS Cross", L"Anaglyph"};

// Tab order runs OK, Cancel, combo, checkbox, then panel; the labels take none.
const TControlDescription Controls[] = {
    {.Name = "Label3", .Class = TControlClass::Label,
     .Left = 8, .Top = 8, .Width = 51, .Height = 12, .Caption = L"Rendering",
     .Style = SS_CENTERIMAGE,  // text centred vertically
     .Transparent = true},
    {.Name = "Button1", .Class = TControlClass::Button,
     .Left = 96, .Top = 72, .Width = 75, .Height = 25, .Caption = L"OK",
     .TabOrder = 0, .Default = true, .OnClick = "Button1Click"},
    {.Name = "Button2", .Class = TControlClass::Button,
     .Left = 176, .Top = 72, .Width = 75, .Height = 25, .Caption = L"Cancel",
     .TabOrder = 1, .Cancel = true, .OnClick = "Button2Click"},
    {.Name = "RenderingCombo", .Class = TControlClass::ComboBox,
     .Left = 104, .Top = 8, .Width = 145, .Height = 20,
     .Items = RenderingModes, .ItemIndex = 0, .TabOrder = 2,
     .Style = CBS_DROPDOWNLIST},
    {.Name = "MPOParallaxCheck", .Class = TControlClass::CheckBox,
     .Left = 8, .Top = 40, .Width = 241, .Height = 17, .Caption = L"Disable MPO parallax",
     .TabOrder = 3},
    {.Name = "Panel1", .Class = TControlClass::Panel,
     .Left = 0, .Top = 112, .Width = 257, .Height = 44, .TabOrder = 4},
    {.Name = "Label1", .Class = TControlClass::Label, .Parent = "Panel1",
     .Left = 8, .Top = 8, .Width = 168, .Height = 12, .Caption = L"Twinframe with Explorer"},
    {.Name = "Label2", .Class = TControlClass::Label, .Parent = "Panel1",
     .Left = 8, .Top = 24, .Width = 227, .Height = 12,
     .Caption = L"by Quillmarsh ( https://quillmarsh.example/ )"},
};

}  // namespace

// The client area of 259 by 159 holds Panel1 at the bottom, from Top 112 down to 156 and 257 wide.
const TFormDescription TSETTINGFORM = {
    .Name = "SettingForm",
    .Caption = L"Twinframe",
    // A dialog frame, not resizable, with no caption-bar buttons.
    .Style = WS_POPUP | WS_CAPTION,
    // Stays on top of other windows.
    .ExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST,
    .ClientWidth = 259,
    .ClientHeight = 159,
    .Color = COLOR_BTNFACE,
    // "ＭＳ Ｐゴシック", escaped to keep the source ASCII.
    .Font = {.Name = L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF",
             .Charset = SHIFTJIS_CHARSET, .Height = -12, .Color = COLOR_WINDOWTEXT},
    .OnCreate = "FormCreate",
    .Controls = Controls,
};
