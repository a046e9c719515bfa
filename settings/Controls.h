#pragma once
// The standard controls that forms are built from: thin wrappers over the
// Win32 child windows, which their parent window owns and destroys.

#include <windows.h>

#include <functional>
#include <string>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TControl : public TObject {
public:
    std::string Name;
    HWND Handle = nullptr;
};

class TLabel : public TControl {
public:
    bool Transparent = false;
    // Labels size themselves to their text in their font, keeping their
    // place; where the form's font is missing the substitute may be wider.
    void AdjustBounds();
};

class TButton : public TControl {
public:
    TNotifyEvent OnClick;
    void Click();
};

class TComboBox : public TControl {
public:
    int ItemIndex() const;
    void ItemIndex(int Index);
};

class TCheckBox : public TControl {
public:
    bool Checked() const;
    void Checked(bool Value);
};

class TPanel : public TControl {
public:
    // The window class of panels: a raised bevel on the button face.
    static const wchar_t* WindowClass();
};
