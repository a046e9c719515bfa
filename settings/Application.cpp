/*
 * The global Application registers a window class and makes a zero-size popup window that stands
 * for the program on the taskbar and owns every form, since CreateForm passes its Handle as the
 * owner. Initialize therefore has to run before CreateForm, Title or Run. Run shows that window
 * without activating it, shows the main form and pumps messages, offering each first to the main
 * form's dialog handling. WindowProc passes closing on to the main form and hands the focus over
 * to it, and Terminate posts the quit message that ends Run.
 */
#include "Application.h"

#include <stdexcept>

TApplication Application;

namespace {

constexpr const wchar_t* WindowClass = L"TApplication";
// Posted when the application window gets the focus: the focus belongs to
// the main form, but is moved only once the activation has settled.
constexpr UINT FocusMainForm = WM_APP;

}  // namespace

TApplication::~TApplication()
{
    Forms.clear();
    // The forms are cleared first, so each destroys its own dialog while the owner window still
    // exists.
    if (Handle != nullptr)
        DestroyWindow(Handle);
}

void TApplication::Initialize()
{
    const HINSTANCE Instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.lpfnWndProc = WindowProc;
    Class.hInstance = Instance;
    Class.hIcon = LoadIconW(Instance, L"MAINICON");
    Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    Class.lpszClassName = WindowClass;
    // A class name registers once per process, so a second Initialize throws here.
    if (RegisterClassExW(&Class) == 0)
        throw std::runtime_error("cannot register the application");
    // Of zero size so that nothing of it shows but its taskbar entry.
    const int Left = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int Top = GetSystemMetrics(SM_CYSCREEN) / 2;
    // The caption and system menu styles give the taskbar entry a window menu whose Close arrives
    // as WM_CLOSE in WindowProc.
    Handle = CreateWindowExW(0, WindowClass, L"",
                             WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                             Left, Top, 0, 0, nullptr, nullptr, Instance, nullptr);
    if (Handle == nullptr)
        throw std::runtime_error("cannot create the application window");
}

// The application window's text is the label its taskbar entry shows.
void TApplication::Title(const std::wstring& Text) { SetWindowTextW(Handle, Text.c_str()); }

void TApplication::Run()
{
    // Without a CreateForm call there is no main form, and Run returns without a loop.
    if (MainForm == nullptr)
        return;
    // The taskbar entry appears, while activation is left to the main form shown next.
    ShowWindow(Handle, SW_SHOWNOACTIVATE);
    MainForm->Show();
    MSG Message;
    // GetMessageW gives 0 for WM_QUIT and -1 on failure, and both end the loop.
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
        // Only the main form gets dialog keys: Tab moves between tab stops, and Enter and Esc
        // become IDOK and IDCANCEL commands; a message it takes is not dispatched again.
        if (IsDialogMessageW(MainForm->Handle, &Message))
            continue;
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
}

void TApplication::Terminate() { PostQuitMessage(0); }

// A static procedure gets no object, so it reaches the state through the global Application.
LRESULT CALLBACK TApplication::WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
    switch (Message) {
    case WM_CLOSE:
        // Closing the taskbar entry closes the main form.
        if (Application.MainForm != nullptr)
            Application.MainForm->Close();
        return 0;
    case WM_SETFOCUS:
        PostMessageW(Window, FocusMainForm, 0, 0);
        return 0;
    case FocusMainForm:
        // While the main form is hidden, for instance before Run shows it, the focus is left where
        // it is.
        if (Application.MainForm != nullptr && IsWindowVisible(Application.MainForm->Handle))
            SetActiveWindow(Application.MainForm->Handle);
        return 0;
    default:
        return DefWindowProcW(Window, Message, WParam, LParam);
    }
}
