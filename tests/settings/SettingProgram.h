#pragma once
// The settings program started as a process of its own and reached through
// its windows, as a user (or another program) would.

#include <windows.h>

#include <string>
#include <vector>

class TSettingProgram {
public:
    // Starts the program and waits until its dialog is shown.
    TSettingProgram();
    TSettingProgram(const TSettingProgram&) = delete;
    TSettingProgram& operator=(const TSettingProgram&) = delete;
    // Ends a program that is still running, so a failed test leaves none.
    ~TSettingProgram();

    HWND Dialog() const { return DialogWindow; }
    // The top-level windows of the process, visible or not.
    std::vector<HWND> TopLevelWindows() const;
    // The dialog's first descendant of this window class (and text, if given).
    HWND Control(const std::wstring& Class, const wchar_t* Text = nullptr) const;
    HWND Focus() const;
    // Posts a key press to the control that has the focus.
    void PressKey(WORD Key) const;
    // Waits a few seconds for the process to end; STILL_ACTIVE if it runs on.
    DWORD ExitCode() const;

private:
    HANDLE Process = nullptr;
    DWORD ProcessId = 0;
    DWORD ThreadId = 0;
    HWND DialogWindow = nullptr;
};

// Every descendant of the window, in the order of EnumChildWindows.
std::vector<HWND> ChildWindows(HWND Parent);
std::wstring WindowText(HWND Window);
std::wstring ClassName(HWND Window);
// The window's rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND Window);
