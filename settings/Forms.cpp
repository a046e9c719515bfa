/*
 * Builds a form as a modeless dialog owned by the application window. An empty template makes the
 * dialog; then the frame is sized and centred, the font made and every described control created
 * in description order. Each control is bound to its owner's field, and each button to its
 * handler, through the two callbacks. ApplyTabOrder then reorders top-level controls and OnCreate
 * runs last. DialogProc stores the TForm in DWLP_USER at WM_INITDIALOG and routes later messages
 * to HandleMessage, which handles clicks, closing and colours. Components holds one entry per
 * described control at the same index, which ApplyTabOrder relies on.
 */
#include "Forms.h"

#include "Application.h"

#include <algorithm>
#include <cstring>

namespace {

// Drop-down lists open to eight items, as forms' combo boxes do by default.
constexpr int DropDownCount = 8;
// Ids of controls that are neither the default nor the cancel button.
constexpr int FirstControlId = 1000;

// An empty dialog template: the controls are made afterwards in pixels, so
// the template's own dialog units never apply.
std::vector<WORD> DialogTemplate(const TFormDescription& Description)
{
    // The item count and the position and size stay zero: no items, and PlaceOnDesktop sizes the
    // dialog later.
    DLGTEMPLATE Header{};
    Header.style = Description.Style;
    Header.dwExtendedStyle = Description.ExStyle;
    // With the header's 18 bytes this makes 11 zero words: 9 for the header, then the menu and
    // class words.
    std::vector<WORD> Words(sizeof Header / sizeof(WORD) + 2, 0);
    std::memcpy(Words.data(), &Header, sizeof Header);
    // Menu and window class follow as zero words, then the caption.
    for (const wchar_t* C = Description.Caption; *C != L'\0'; ++C)
        Words.push_back(*C);
    // The caption's terminating zero; an empty caption leaves just this word.
    Words.push_back(0);
    return Words;
}

}  // namespace

TForm::~TForm()
{
    // Handle is cleared at WM_NCDESTROY, so a dialog already destroyed, for instance along with
    // its owner, is not destroyed twice.
    if (Handle != nullptr)
        DestroyWindow(Handle);
}

void TForm::Load(const TFormDescription& Description, HWND Owner, const TFieldBinder& BindField,
                 const TMethodFinder& FindMethod)
{
    Name = Description.Name;
    Color = Description.Color;
    FontColor = Description.Font.Color;
    const std::vector<WORD> Template = DialogTemplate(Description);
    CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                               reinterpret_cast<const DLGTEMPLATE*>(Template.data()), Owner,
                               DialogProc, reinterpret_cast<LPARAM>(this));
    // WM_INITDIALOG arrives before CreateDialogIndirectParamW returns and sets Handle there, so
    // Handle shows whether creation worked.
    if (Handle == nullptr)
        throw std::runtime_error("cannot create the form " + Name);

    PlaceOnDesktop(Description);

    const auto& F = Description.Font;
    // The font outlives the controls using it: the destructor destroys the dialog and its children
    // before the members, and with them the font, go.
    Font.reset(CreateFontW(F.Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, F.Charset,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, F.Name));
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font.get()), FALSE);

    // Creation follows description order, so a parent must be described before its children, or
    // ParentHandle throws.
    for (const auto& Control : Description.Controls)
        CreateControl(Control, BindField, FindMethod);
    ApplyTabOrder(Description);

    // OnCreate runs only once every field is bound.
    FindMethod(Description.OnCreate)(this);
}

// Sizes the frame around the described client area and centres it on the
// desktop, all monitors together.
void TForm::PlaceOnDesktop(const TFormDescription& Description)
{
    RECT Frame{0, 0, Description.ClientWidth, Description.ClientHeight};
    AdjustWindowRectEx(&Frame, Description.Style, FALSE, Description.ExStyle);
    int Width = Frame.right - Frame.left;
    int Height = Frame.bottom - Frame.top;
    SetWindowPos(Handle, nullptr, 0, 0, Width, Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT Client;
    GetClientRect(Handle, &Client);
    // AdjustWindowRectEx only predicts the frame, so the measured client area corrects it: wanting
    // 300 wide and getting 298 adds 2 to the width.
    Width += Description.ClientWidth - Client.right;
    Height += Description.ClientHeight - Client.bottom;
    // The virtual screen may start left of or above zero: left -1920, width 3840 and a form 400
    // wide give Left = -1920 + 1720 = -200.
    const int Left =
        GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - Width) / 2;
    const int Top =
        GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - Height) / 2;
    SetWindowPos(Handle, nullptr, Left, Top, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::CreateControl(const TControlDescription& Control, const TFieldBinder& BindField,
                          const TMethodFinder& FindMethod)
{
    std::unique_ptr<TControl> Made;
    const wchar_t* WindowClass = L"STATIC";
    DWORD Style = WS_CHILD | WS_VISIBLE | Control.Style;
    switch (Control.Class) {
    case TControlClass::Label: {
        auto Label = std::make_unique<TLabel>();
        Label->Transparent = Control.Transparent;
        Made = std::move(Label);
        // One line without wrapping, matching the single-line measurement in AdjustBounds.
        Style |= SS_LEFTNOWORDWRAP;
        break;
    }
    case TControlClass::Button: {
        auto Button = std::make_unique<TButton>();
        if (Control.OnClick != nullptr)
            Button->OnClick = FindMethod(Control.OnClick);
        Made = std::move(Button);
        WindowClass = L"BUTTON";
        Style |= WS_TABSTOP | (Control.Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
    }
    case TControlClass::ComboBox:
        Made = std::make_unique<TComboBox>();
        WindowClass = L"COMBOBOX";
        // The combo box's kind comes only from the described Style.
        Style |= WS_TABSTOP | WS_VSCROLL;
        break;
    case TControlClass::CheckBox:
        Made = std::make_unique<TCheckBox>();
        WindowClass = L"BUTTON";
        Style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
    case TControlClass::Panel:
        Made = std::make_unique<TPanel>();
        WindowClass = TPanel::WindowClass();
        break;
    }
    // Enter and Esc reach the default and cancel buttons as IDOK and IDCANCEL commands. Other
    // controls get 1000 plus the number made so far, so the fourth control gets 1003.
    const int Id = Control.Default  ? IDOK
                   : Control.Cancel ? IDCANCEL
                                    : FirstControlId + static_cast<int>(Components.size());
    Made->Name = Control.Name;
    Made->Handle = CreateWindowExW(
        0, WindowClass, Control.Caption, Style, Control.Left, Control.Top, Control.Width,
        Control.Height, ParentHandle(Control.Parent),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), GetModuleHandleW(nullptr), nullptr);
    if (Made->Handle == nullptr)
        throw std::runtime_error("cannot create the control " + Made->Name);
    SendMessageW(Made->Handle, WM_SETFONT, reinterpret_cast<WPARAM>(Font.get()), FALSE);

    if (Control.Class == TControlClass::ComboBox) {
        for (const wchar_t* Item : Control.Items)
            SendMessageW(Made->Handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Item));
        // An ItemIndex of -1 leaves nothing selected.
        SendMessageW(Made->Handle, CB_SETCURSEL, Control.ItemIndex, 0);
        // The list opens below the selection field, which takes the described
        // height. Some systems report the item height offset from what was set,
        // so a second pass corrects by the height measured after the first.
        SetWindowPos(Made->Handle, nullptr, 0, 0, Control.Width,
                     Control.Height +
                         DropDownCount *
                             static_cast<int>(SendMessageW(Made->Handle, CB_GETITEMHEIGHT, 0, 0)) +
                         2,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // WPARAM(-1) addresses the selection field, not the list items.
        auto FieldHeight = SendMessageW(Made->Handle, CB_GETITEMHEIGHT, WPARAM(-1), 0);
        for (int Pass = 0; Pass < 2; ++Pass) {
            RECT Closed;
            GetWindowRect(Made->Handle, &Closed);
            // Each pass adds the gap between the described height and the measured closed height:
            // a window 23 high when 21 is wanted lowers the field by 2, and the second pass takes
            // up what remains.
            FieldHeight += Control.Height - (Closed.bottom - Closed.top);
            SendMessageW(Made->Handle, CB_SETITEMHEIGHT, WPARAM(-1), FieldHeight);
        }
    }
    // Labels measure after their font is set, so the size fits that font.
    if (auto* Label = dynamic_cast<TLabel*>(Made.get()))
        Label->AdjustBounds();

    // A missing published field, or a field of another class, throws here.
    BindField(Made->Name, *Made);
    Components.push_back(std::move(Made));
}

HWND TForm::ParentHandle(const char* Parent) const
{
    if (Parent == nullptr)
        return Handle;
    // Only controls made so far are searched; with duplicate names the first wins.
    for (const auto& Component : Components)
        if (Component->Name == Parent)
            return Component->Handle;
    throw std::logic_error(std::string("no parent ") + Parent);
}

// The dialog manager tabs through the controls in window order.
void TForm::ApplyTabOrder(const TFormDescription& Description)
{
    std::vector<std::pair<int, HWND>> Order;
    // Only top-level controls with a TabOrder take part; children of panels keep their creation
    // order.
    for (size_t I = 0; I < Description.Controls.size(); ++I)
        if (Description.Controls[I].TabOrder >= 0 && Description.Controls[I].Parent == nullptr)
            Order.emplace_back(Description.Controls[I].TabOrder, Components[I]->Handle);
    // The stable sort keeps description order among equal TabOrder values.
    std::stable_sort(Order.begin(), Order.end(),
                     [](const auto& A, const auto& B) { return A.first < B.first; });
    // The first goes to the top and each next one right after it, so controls left out of the
    // order end up after them.
    HWND After = HWND_TOP;
    for (const auto& [TabOrder, Window] : Order) {
        SetWindowPos(Window, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        After = Window;
        // The first tab stop is the earliest in this order with WS_TABSTOP; labels and panels have
        // it only if their Style adds it.
        if (FirstTabStop == nullptr && (GetWindowLongW(Window, GWL_STYLE) & WS_TABSTOP) != 0)
            FirstTabStop = Window;
    }
}

void TForm::Show()
{
    ShowWindow(Handle, SW_SHOWNORMAL);
    // With TRUE in LParam, WParam is the control to focus, and the dialog manager also updates the
    // default button.
    if (FirstTabStop != nullptr)
        SendMessageW(Handle, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(FirstTabStop), TRUE);
}

void TForm::Close()
{
    // Closing any other form has no effect.
    if (Application.MainForm == this)
        Application.Terminate();
}

INT_PTR TForm::HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam)
{
    switch (Message) {
    case WM_COMMAND:
        // Enter and Esc arrive as the default and cancel buttons' ids.
        if (HIWORD(WParam) == BN_CLICKED)
            for (const auto& Component : Components)
                if (auto* Button = dynamic_cast<TButton*>(Component.get());
                    Button != nullptr && GetDlgCtrlID(Button->Handle) == LOWORD(WParam)) {
                    Button->Click();
                    return TRUE;
                }
        return FALSE;
    case WM_CLOSE:
        Close();
        // Returning TRUE keeps the dialog manager from turning the close into an IDCANCEL command.
        return TRUE;
    case WM_CTLCOLORDLG:
        // System colour brushes belong to the system and are never deleted.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(Color));
    // Check boxes also ask through WM_CTLCOLORSTATIC, so they get the form's colours.
    case WM_CTLCOLORSTATIC: {
        const auto DC = reinterpret_cast<HDC>(WParam);
        SetTextColor(DC, GetSysColor(FontColor));
        for (const auto& Component : Components)
            if (auto* Label = dynamic_cast<TLabel*>(Component.get());
                Label != nullptr && Label->Transparent &&
                Label->Handle == reinterpret_cast<HWND>(LParam)) {
                // Transparent text over a null brush lets the parent's background show through.
                SetBkMode(DC, TRANSPARENT);
                return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
            }
        SetBkColor(DC, GetSysColor(Color));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(Color));
    }
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message, so the destructor then finds no window to destroy.
        Handle = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK TForm::DialogProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
    // Messages before WM_INITDIALOG find DWLP_USER still zero and get FALSE.
    if (Message == WM_INITDIALOG) {
        SetWindowLongPtrW(Window, DWLP_USER, LParam);
        reinterpret_cast<TForm*>(LParam)->Handle = Window;
        // FALSE leaves the focus unset, so Show sets it later.
        return FALSE;  // the focus is set when the form is shown
    }
    auto* Form = reinterpret_cast<TForm*>(GetWindowLongPtrW(Window, DWLP_USER));
    return Form != nullptr ? Form->HandleMessage(Message, WParam, LParam) : FALSE;
}
