#pragma once
// The settings dialog: the rendering mode and the parallax switch.

#include "Forms.h"

class TSettingForm : public TForm {
public:
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TLabel* Label3 = nullptr;
    TComboBox* RenderingCombo = nullptr;
    TCheckBox* MPOParallaxCheck = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    void FormCreate(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button1Click(TObject* Sender);

    static const TPublished<TSettingForm> Published;
};

extern TSettingForm* SettingForm;
// The form description of TSettingForm.
extern const TFormDescription TSETTINGFORM;
