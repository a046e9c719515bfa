// The settings program run as a process and driven through its windows.
#include "Application.h"
#include "RestoredTree.h"
#include "SettingProgram.h"
#include "WinTestSupport.h"
#include "pSettingForm.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using wintest::Dword;
using wintest::TRegValue;

// Deleting this parent, not just Key, leaves the registry with neither key.
const std::wstring Maker = L"Software\\Quillmarsh";
const std::wstring Key = L"Software\\Quillmarsh\\Binocle";
// The order in which KeyValues reads, and so the order of each case's expected triple.
const wchar_t* const ValueNames[] = {L"RenderingMode", L"DisableMPOParallax", L"SwapLR"};

struct TStored {
    std::wstring Name;
    TRegValue Value;
};

// Writes in the listed order; an empty list writes nothing, so after a deletion the key stays
// absent.
void Store(const std::vector<TStored>& Values)
{
    for (const auto& V : Values)
        wintest::SetValue(HKEY_CURRENT_USER, Key, V.Name, V.Value);
}

// One entry per name of ValueNames, empty where ReadValue finds nothing, so an absent value
// compares unequal to any DWORD.
std::vector<std::optional<TRegValue>> KeyValues()
{
    std::vector<std::optional<TRegValue>> Values;
    for (const wchar_t* Name : ValueNames)
        Values.push_back(wintest::ReadValue(HKEY_CURRENT_USER, Key, Name));
    return Values;
}

class SettingDialog : public testing::Test {
protected:
    // Found is a member, so it is constructed before SetUp runs and sees the prefix's tree before
    // this deletion.
    void SetUp() override { wintest::DeleteKeyTree(HKEY_CURRENT_USER, Maker); }

    // The prefix may hold settings of its own (make thumbnail stores a mode).
    wintest::TRestoredTree Found{HKEY_CURRENT_USER, Maker};
};

// CB_GETCURSEL answers the selected index, or CB_ERR (-1) when nothing is selected.
int ShownMode(const TSettingProgram& Program)
{
    return static_cast<int>(SendMessageW(Program.Control(L"ComboBox"), CB_GETCURSEL, 0, 0));
}

bool ShownTick(const TSettingProgram& Program)
{
    // BM_GETCHECK may also answer BST_INDETERMINATE; only BST_CHECKED counts as ticked.
    return SendMessageW(Program.Control(L"Button", L"Disable MPO parallax"), BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
}

// As a user: pick an item of the list, click the check box.
void ChangeControls(const TSettingProgram& Program, int Mode, bool ToggleTick)
{
    // A negative Mode leaves the list as shown; a click flips the tick from whatever it showed.
    if (Mode >= 0)
        SendMessageW(Program.Control(L"ComboBox"), CB_SETCURSEL, Mode, 0);
    // SendMessageW to another process's window waits until the message is handled, so each change
    // is in place before the caller goes on.
    if (ToggleTick)
        SendMessageW(Program.Control(L"Button", L"Disable MPO parallax"), BM_CLICK, 0, 0);
}

enum class TOk { Button, EnterKey };

// One run: values stored before start, what the dialog must show, what the user changes, what
// another program writes meanwhile, how OK is given, and the three DWORDs expected after.
struct TOkCase {
    const char* What;
    std::vector<TStored> Before;
    int ShownMode;
    bool ShownTick;
    int ChooseMode;  // -1: left as shown
    bool ToggleTick;
    std::vector<TStored> Meanwhile;  // written by another program before OK
    TOk Press;
    std::uint32_t Mode, Parallax, Swap;  // stored by OK
};

// In "key changed before OK", 0, 0, 0 is stored, the user picks mode 1 and leaves the box
// unticked, then 2, 1, 1 is written: OK stores 1 and 0 from the controls and 1, the SwapLR found
// at that moment. In "mode 7 shows as Anaglyph" the list shows index 2.
TEST_F(SettingDialog, OkStoresTheShownChoiceAndTheSwapReadAtThatMoment)
{
    // clang-format off
    const TOkCase Cases[] = {
        {"no key", {}, 0, false, 1, true, {}, TOk::Button, 1, 1, 0},
        {"no key, Enter", {}, 0, false, -1, false, {}, TOk::EnterKey, 0, 0, 0},
        {"mode 7 shows as Anaglyph",
         {{L"RenderingMode", Dword(7)}, {L"DisableMPOParallax", Dword(1)}, {L"SwapLR", Dword(0)}},
         2, true, -1, false, {}, TOk::Button, 2, 1, 0},
        {"swap kept",
         {{L"RenderingMode", Dword(1)}, {L"DisableMPOParallax", Dword(0)}, {L"SwapLR", Dword(1)}},
         1, false, -1, true, {}, TOk::EnterKey, 1, 1, 1},
        {"mode absent: swap lost",
         {{L"DisableMPOParallax", Dword(1)}, {L"SwapLR", Dword(1)}}, 0, false, -1, false, {},
         TOk::Button, 0, 0, 0},
        {"text mode: swap lost",
         {{L"RenderingMode", wintest::String(L"2")}, {L"DisableMPOParallax", Dword(1)},
          {L"SwapLR", Dword(1)}},
         0, false, 2, false, {}, TOk::Button, 2, 0, 0},
        {"parallax absent: swap lost",
         {{L"RenderingMode", Dword(2)}, {L"SwapLR", Dword(1)}}, 2, false, -1, false, {},
         TOk::Button, 2, 0, 0},
        {"swap 9 stored as 1",
         {{L"RenderingMode", Dword(0)}, {L"DisableMPOParallax", Dword(0)}, {L"SwapLR", Dword(9)}},
         0, false, -1, false, {}, TOk::Button, 0, 0, 1},
        {"key changed before OK",
         {{L"RenderingMode", Dword(0)}, {L"DisableMPOParallax", Dword(0)}, {L"SwapLR", Dword(0)}},
         0, false, 1, false,
         {{L"RenderingMode", Dword(2)}, {L"DisableMPOParallax", Dword(1)}, {L"SwapLR", Dword(1)}},
         TOk::Button, 1, 0, 1},
    };
    // clang-format on
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Each case starts from no key, since the previous case's OK stored three values.
        wintest::DeleteKeyTree(HKEY_CURRENT_USER, Maker);
        Store(Case.Before);
        TSettingProgram Program;
        EXPECT_EQ(ShownMode(Program), Case.ShownMode);
        EXPECT_EQ(ShownTick(Program), Case.ShownTick);
        ChangeControls(Program, Case.ChooseMode, Case.ToggleTick);
        // Written after the dialog has shown its start values and before OK, so Swap shows whether
        // OK reads SwapLR afresh.
        Store(Case.Meanwhile);
        // Posted, not sent, so the test does not block on the click; ExitCode then waits for the
        // process to end.
        if (Case.Press == TOk::Button)
            PostMessageW(Program.Control(L"Button", L"OK"), BM_CLICK, 0, 0);
        else
            Program.PressKey(VK_RETURN);
        // STILL_ACTIVE here means the dialog did not end on OK, and the values read below would
        // not be its.
        ASSERT_EQ(Program.ExitCode(), 0u);
        // Every value must be present as a DWORD: "swap 9 stored as 1" expects 0, 0, 1.
        const std::vector<std::optional<TRegValue>> Expected = {
            Dword(Case.Mode), Dword(Case.Parallax), Dword(Case.Swap)};
        EXPECT_EQ(KeyValues(), Expected);
    }
}

enum class TEnd { CancelButton, EscKey, EnterOnCancel, AltF4, CloseMessage };

TEST_F(SettingDialog, EveryOtherEndingStoresNothing)
{
    const std::pair<const char*, TEnd> Endings[] = {{"Cancel button", TEnd::CancelButton},
                                                    {"Esc", TEnd::EscKey},
                                                    {"Enter on Cancel", TEnd::EnterOnCancel},
                                                    {"Alt+F4", TEnd::AltF4},
                                                    {"WM_CLOSE", TEnd::CloseMessage}};
    const std::vector<TStored> Stored = {
        {L"RenderingMode", Dword(1)}, {L"DisableMPOParallax", Dword(0)}, {L"SwapLR", Dword(1)}};
    // Five endings, each with and without stored values: ten runs.
    for (const auto& [What, End] : Endings)
        for (const bool HadKey : {false, true}) {
            SCOPED_TRACE(std::string(What) + (HadKey ? ", with a key" : ", without a key"));
            wintest::DeleteKeyTree(HKEY_CURRENT_USER, Maker);
            if (HadKey)
                Store(Stored);
            // Taken before the program starts, so equality afterwards shows the ending wrote
            // nothing.
            const auto Before = KeyValues();
            TSettingProgram Program;
            // Mode 2 and a flipped tick differ from what was stored, so any write by the ending
            // would move the values away from Before.
            ChangeControls(Program, 2, true);
            switch (End) {
            case TEnd::CancelButton:
                PostMessageW(Program.Control(L"Button", L"Cancel"), BM_CLICK, 0, 0);
                break;
            case TEnd::EscKey:
                Program.PressKey(VK_ESCAPE);
                break;
            case TEnd::EnterOnCancel:
                // Tab from wherever the changes left the focus until Cancel has it.
                for (int Press = 0;
                     Press < 4 && Program.Focus() != Program.Control(L"Button", L"Cancel");
                     ++Press) {
                    // Posted keys are handled later, so after each Tab the loop waits up to 200 ×
                    // 10 ms = 2 s for the focus to leave this window; four presses cover all four
                    // tab stops.
                    const HWND Before = Program.Focus();
                    Program.PressKey(VK_TAB);
                    for (int Wait = 0; Wait < 200 && Program.Focus() == Before; ++Wait)
                        Sleep(10);
                }
                // Stops this run if Cancel never got the focus, since Enter would then act on
                // another control.
                ASSERT_EQ(Program.Focus(), Program.Control(L"Button", L"Cancel"));
                Program.PressKey(VK_RETURN);
                break;
            case TEnd::AltF4:
                // Alt+F4 as a system key message: repeat count 1 in the low word and KF_ALTDOWN
                // shifted to bit 29, the context code saying Alt is held.
                PostMessageW(Program.Dialog(), WM_SYSKEYDOWN, VK_F4,
                             LPARAM(1) | (LPARAM(KF_ALTDOWN) << 16));
                break;
            case TEnd::CloseMessage:
                PostMessageW(Program.Dialog(), WM_CLOSE, 0, 0);
                break;
            }
            ASSERT_EQ(Program.ExitCode(), 0u);
            EXPECT_EQ(KeyValues(), Before);
            // The parent key exists afterwards only when this run stored values before: no ending
            // may create it.
            EXPECT_EQ(wintest::KeyExists(HKEY_CURRENT_USER, Maker), HadKey);
        }
}

struct TExpectedControl {
    const wchar_t* Class;
    const wchar_t* Text;  // nullptr: the combo box, found by class
    bool InPanel;
    RECT Place;        // left, top, right, bottom in the parent's client area
    bool SizedByText;  // a label: its size follows the font in use
};

TEST_F(SettingDialog, ShowsTheDescribedWindowAndControls)
{
    // Without a window manager Wine draws the caption bar itself, so the
    // screenshot shows it. Only the screenshot changes: the frame measures the
    // same either way.
    const std::wstring WineX11 = L"Software\\Wine\\X11 Driver";
    // Set up before Decorated is changed, so it records the prefix's own value.
    const wintest::TRestoredValues Decoration(HKEY_CURRENT_USER, WineX11, {L"Decorated"});
    wintest::SetValue(HKEY_CURRENT_USER, WineX11, L"Decorated", wintest::String(L"N"));
    TSettingProgram Program;
    const HWND Dialog = Program.Dialog();
    // Written before any check, so a failing check still leaves the picture.
    wintest::WriteWindowPng(wintest::WinePath(SCREENSHOT_DIR "/settings-dialog.png"), Dialog);

    EXPECT_EQ(WindowText(Dialog), L"Twinframe");
    const auto Style = static_cast<DWORD>(GetWindowLongW(Dialog, GWL_STYLE));
    const auto ExStyle = static_cast<DWORD>(GetWindowLongW(Dialog, GWL_EXSTYLE));
    EXPECT_EQ(Style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    // WS_CAPTION is two bits, border and dialog frame, so the masked style must equal all of it.
    EXPECT_EQ(Style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_NE(ExStyle & WS_EX_TOPMOST, 0u);
    EXPECT_NE(ExStyle & WS_EX_DLGMODALFRAME, 0u);
    RECT Client{};
    GetClientRect(Dialog, &Client);
    // A client area of 259 by 159 pixels, counted from 0, 0.
    EXPECT_EQ(Client.right, 259);
    EXPECT_EQ(Client.bottom, 159);
    RECT Frame{};
    GetWindowRect(Dialog, &Frame);
    const int DesktopWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int DesktopHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Centred on the virtual desktop: left plus right is the desktop width within a pixel of
    // rounding, e.g. a 267-wide frame on 1024 at 378 to 645 sums to 1023.
    EXPECT_NEAR(Frame.left + Frame.right, DesktopWidth, 1);
    EXPECT_NEAR(Frame.top + Frame.bottom, DesktopHeight, 1);

    // The taskbar entry belongs to the application window, which owns the dialog.
    const HWND Owner = GetWindow(Dialog, GW_OWNER);
    ASSERT_NE(Owner, nullptr);
    EXPECT_EQ(WindowText(Owner), L"Twinframe setting");
    EXPECT_TRUE(IsWindowVisible(Owner));
    // With the owner and the dialog both visible, a count of two leaves no other visible window of
    // the process.
    int Visible = 0;
    for (const HWND Window : Program.TopLevelWindows())
        Visible += IsWindowVisible(Window) ? 1 : 0;
    EXPECT_EQ(Visible, 2);

    const HWND Panel = Program.Control(L"TPanel");
    const TExpectedControl Controls[] = {
        {L"Static", L"Rendering", false, {8, 8, 59, 20}, true},
        {L"Button", L"OK", false, {96, 72, 171, 97}, false},
        {L"Button", L"Cancel", false, {176, 72, 251, 97}, false},
        {L"ComboBox", nullptr, false, {104, 8, 249, 28}, false},
        {L"Button", L"Disable MPO parallax", false, {8, 40, 249, 57}, false},
        {L"TPanel", L"", false, {0, 112, 257, 156}, false},
        {L"Static", L"Twinframe with Explorer", true, {8, 8, 176, 20}, true},
        {L"Static", L"by Quillmarsh ( https://quillmarsh.example/ )", true, {8, 24, 235, 36}, true},
    };
    for (const auto& Expected : Controls) {
        // The combo box has no Text to trace by, so it is named instead.
        SCOPED_TRACE(Expected.Text != nullptr ? Expected.Text : L"combo box");
        const HWND Control = Program.Control(Expected.Class, Expected.Text);
        ASSERT_NE(Control, nullptr);
        EXPECT_EQ(GetParent(Control), Expected.InPanel ? Panel : Dialog);
        const RECT Place = PlaceInParent(Control);
        EXPECT_EQ(Place.left, Expected.Place.left);
        EXPECT_EQ(Place.top, Expected.Place.top);
        if (Expected.SizedByText)
            continue;
        EXPECT_EQ(Place.right, Expected.Place.right);
        EXPECT_EQ(Place.bottom, Expected.Place.bottom);
    }
    const HWND Combo = Program.Control(L"ComboBox");
    // The low two style bits hold the combo box kind; CBS_DROPDOWNLIST, 3, is a list without an
    // edit field.
    EXPECT_EQ(GetWindowLongW(Combo, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
    std::vector<std::wstring> Items;
    // Each item text is read into a 64-character buffer, which the three short names fit.
    for (int I = 0; I < SendMessageW(Combo, CB_GETCOUNT, 0, 0); ++I) {
        wchar_t Item[64] = {};
        SendMessageW(Combo, CB_GETLBTEXT, I, reinterpret_cast<LPARAM>(Item));
        Items.push_back(Item);
    }
    EXPECT_EQ(Items, (std::vector<std::wstring>{L"SxS Parallel", L"SxS Cross", L"Anaglyph"}));

    // Tab order: OK, Cancel, the list, the check box; the focus starts on OK.
    std::vector<std::wstring> TabStops;
    // The dialog's direct children in z order, the order Tab moves through; those with WS_TABSTOP
    // are kept, the combo box under the name "list".
    for (HWND Child = GetWindow(Dialog, GW_CHILD); Child != nullptr;
         Child = GetWindow(Child, GW_HWNDNEXT))
        if ((GetWindowLongW(Child, GWL_STYLE) & WS_TABSTOP) != 0)
            TabStops.push_back(Child == Combo ? L"list" : WindowText(Child));
    EXPECT_EQ(TabStops,
              (std::vector<std::wstring>{L"OK", L"Cancel", L"list", L"Disable MPO parallax"}));
    EXPECT_EQ(Program.Focus(), Program.Control(L"Button", L"OK"));
    // The low four style bits hold the button type; BS_DEFPUSHBUTTON makes OK the button Enter
    // presses.
    EXPECT_EQ(GetWindowLongW(Program.Control(L"Button", L"OK"), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);

    PostMessageW(Dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(Program.ExitCode(), 0u);
    // A close without OK must leave the parent key absent, as SetUp left it.
    EXPECT_FALSE(wintest::KeyExists(HKEY_CURRENT_USER, Maker));
}

// The dialog built in this process, since a font handle means nothing in
// another one. The dialog window and the panel draw no text and keep no font
// (WM_GETFONT answers none): the font shows in the controls that draw text.
TEST_F(SettingDialog, EveryControlDrawsInTheDialogsFont)
{
    Application.Initialize();
    Application.CreateForm(SettingForm);
    const std::vector<HWND> Controls = ChildWindows(SettingForm->Handle);
    // Eight descendants: seven controls and the panel, which the loop skips.
    EXPECT_EQ(Controls.size(), 8u);
    for (const HWND Control : Controls) {
        if (Control == SettingForm->Panel1->Handle)
            continue;
        SCOPED_TRACE(ClassName(Control) + L" " + WindowText(Control));
        const auto Font = reinterpret_cast<HFONT>(SendMessageW(Control, WM_GETFONT, 0, 0));
        LOGFONTW Described{};
        // GetObjectW answers the bytes it filled; anything short of a whole LOGFONTW means no font
        // was returned.
        ASSERT_EQ(GetObjectW(Font, sizeof Described, &Described), int{sizeof Described});
        // "ＭＳ Ｐゴシック", escaped to keep the source ASCII.
        EXPECT_STREQ(Described.lfFaceName, L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
        EXPECT_EQ(Described.lfCharSet, SHIFTJIS_CHARSET);
        // A negative height asks for a character height of 12, leaving out internal leading.
        EXPECT_EQ(Described.lfHeight, -12);
        EXPECT_EQ(Described.lfWeight, FW_NORMAL);
        EXPECT_FALSE(Described.lfItalic);
    }
}

}  // namespace
