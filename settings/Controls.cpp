/*
 * Gives the control wrappers their behaviour through window messages. A label measures its own
 * text in its own font and resizes to it, a button forwards clicks to OnClick, and combo and check
 * box accessors map onto CB_ and BM_ messages. Panels use a window class that is registered on
 * first use and paints a bevel. TLabelDC pairs GetDC with selecting the label's font and undoes
 * both in reverse order.
 */
#include "Controls.h"

namespace {

// The label's device context with the label's font selected.
class TLabelDC {
public:
    explicit TLabelDC(HWND Window)
        : Window(Window),
          Handle(GetDC(Window)),
          OldFont(
              SelectObject(Handle, reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0))))
    {
    }
    TLabelDC(const TLabelDC&) = delete;
    TLabelDC& operator=(const TLabelDC&) = delete;
    ~TLabelDC()
    {
        // The original font goes back before the device context is released.
        SelectObject(Handle, OldFont);
        ReleaseDC(Window, Handle);
    }
    // The initialisers use these members in declaration order: Handle needs Window, and OldFont
    // needs Handle, so reordering them breaks the constructor.
    HWND Window;
    HDC Handle;
    HGDIOBJ OldFont;
};

}  // namespace

void TLabel::AdjustBounds()
{
    // One extra character for the terminating null, which GetWindowTextW counts in its buffer
    // size.
    std::wstring Text(static_cast<size_t>(GetWindowTextLengthW(Handle)) + 1, L'\0');
    GetWindowTextW(Handle, Text.data(), static_cast<int>(Text.size()));
    RECT Bounds{};
    {
        // The inner scope releases the device context before the window is resized.
        TLabelDC DC(Handle);
        // DT_CALCRECT only measures, growing the empty rectangle from 0,0, so right and bottom
        // become the width and height: text 42 by 13 pixels resizes the label to 42 by 13.
        DrawTextW(DC.Handle, Text.c_str(), -1, &Bounds,
                  DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    }
    SetWindowPos(Handle, nullptr, 0, 0, Bounds.right, Bounds.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TButton::Click()
{
    // OnClick is empty when the description names no handler, and then a click does nothing.
    if (OnClick)
        OnClick(this);
}

int TComboBox::ItemIndex() const
{
    // Gives CB_ERR, -1, when nothing is selected.
    return static_cast<int>(SendMessageW(Handle, CB_GETCURSEL, 0, 0));
}

void TComboBox::ItemIndex(int Index) { SendMessageW(Handle, CB_SETCURSEL, Index, 0); }

// The indeterminate state reads as unchecked.
bool TCheckBox::Checked() const { return SendMessageW(Handle, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::Checked(bool Value)
{
    SendMessageW(Handle, BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
}

namespace {

LRESULT CALLBACK PanelProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
    if (Message == WM_PAINT) {
        PAINTSTRUCT Paint;
        const HDC DC = BeginPaint(Window, &Paint);
        RECT Area;
        GetClientRect(Window, &Area);
        DrawEdge(DC, &Area, BDR_RAISEDINNER, BF_RECT);
        EndPaint(Window, &Paint);
        return 0;
    }
    return DefWindowProcW(Window, Message, WParam, LParam);
}

}  // namespace

const wchar_t* TPanel::WindowClass()
{
    // The static initialiser registers the class once, on the first call; later calls reuse the
    // atom.
    static const ATOM Registered = [] {
        WNDCLASSEXW Class{};
        Class.cbSize = sizeof Class;
        Class.lpfnWndProc = PanelProc;
        Class.hInstance = GetModuleHandleW(nullptr);
        Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A system colour index plus one is the way a window class takes that system colour as its
        // background brush.
        Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        Class.lpszClassName = L"TPanel";
        return RegisterClassExW(&Class);
    }();
    // MAKEINTATOM lets the atom stand where a class name is expected.
    return MAKEINTATOM(Registered);
}
