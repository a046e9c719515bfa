#pragma once
// The application object: a zero-size window that carries the program's
// title on the taskbar and owns the forms, and the program's message loop.

#include "Forms.h"

#include <memory>
#include <string>
#include <vector>

class TApplication {
public:
    TApplication() = default;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    void Initialize();
    void Title(const std::wstring& Text);
    // Makes the form, stores it in Reference, then builds it from the
    // description its class publishes; the first form made is the main form.
    template <class TFormClass>
    void CreateForm(TFormClass*& Reference);
    // Shows the main form and handles messages until Terminate.
    void Run();
    // Ends the message loop after the message in hand.
    void Terminate();

    TForm* MainForm = nullptr;
    HWND Handle = nullptr;

private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
    std::vector<std::unique_ptr<TForm>> Forms;
};

extern TApplication Application;

template <class TFormClass>
void TApplication::CreateForm(TFormClass*& Reference)
{
    auto Made = std::make_unique<TFormClass>();
    TFormClass& Form = *Made;
    Reference = &Form;
    Forms.push_back(std::move(Made));
    if (MainForm == nullptr)
        MainForm = &Form;
    const auto& Published = TFormClass::Published;
    Form.Load(
        Published.Resource, Handle,
        [&](const std::string& Name, TControl& Control) {
            Published.BindField(Form, Name, Control);
        },
        [&](const std::string& Name) { return Published.Method(Form, Name); });
}
