#pragma once
// A form: a dialog window built from its form description, whose controls
// and events are bound by name to the members its class publishes.

#include "Controls.h"
#include "FormDescription.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class TForm : public TObject {
public:
    ~TForm() override;

    std::string Name;
    HWND Handle = nullptr;

    using TFieldBinder = std::function<void(const std::string& Name, TControl& Control)>;
    using TMethodFinder = std::function<TNotifyEvent(const std::string& Name)>;
    // Builds the window and its controls, binds them, then runs OnCreate.
    void Load(const TFormDescription& Description, HWND Owner, const TFieldBinder& BindField,
              const TMethodFinder& FindMethod);
    void Show();
    // As the user closing the window: the main form's closing ends the program.
    void Close();

private:
    struct TFontDeleter {
        void operator()(HFONT Font) const { DeleteObject(Font); }
    };

    void PlaceOnDesktop(const TFormDescription& Description);
    void CreateControl(const TControlDescription& Control, const TFieldBinder& BindField,
                       const TMethodFinder& FindMethod);
    void ApplyTabOrder(const TFormDescription& Description);
    HWND ParentHandle(const char* Parent) const;
    INT_PTR HandleMessage(UINT Message, WPARAM WParam, LPARAM LParam);
    static INT_PTR CALLBACK DialogProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);

    std::vector<std::unique_ptr<TControl>> Components;
    std::unique_ptr<std::remove_pointer_t<HFONT>, TFontDeleter> Font;
    int Color = COLOR_BTNFACE;
    int FontColor = COLOR_WINDOWTEXT;
    HWND FirstTabStop = nullptr;
};

// The fields and event handlers that a form class offers to its description.
template <class TOwner>
struct TPublished {
    using TBind = std::function<void(TOwner& Form, TControl& Control)>;
    using THandler = void (TOwner::*)(TObject* Sender);

    const TFormDescription& Resource;
    std::vector<std::pair<std::string, TBind>> Fields;
    std::vector<std::pair<std::string, THandler>> Methods;

    void BindField(TOwner& Form, const std::string& Name, TControl& Control) const
    {
        for (const auto& [FieldName, Bind] : Fields)
            if (FieldName == Name)
                return Bind(Form, Control);
        throw std::logic_error("no published field " + Name);
    }
    TNotifyEvent Method(TOwner& Form, const std::string& Name) const
    {
        for (const auto& [MethodName, Handler] : Methods)
            if (MethodName == Name)
                return [&Form, Handler](TObject* Sender) { (Form.*Handler)(Sender); };
        throw std::logic_error("no published method " + Name);
    }
};

// One published field: the control bound to it must be of the field's class.
template <class TOwner, class TClass>
std::pair<std::string, typename TPublished<TOwner>::TBind> Field(const char* Name,
                                                                 TClass* TOwner::*Member)
{
    return {Name, [Member](TOwner& Form, TControl& Control) {
                Form.*Member = &dynamic_cast<TClass&>(Control);
            }};
}
