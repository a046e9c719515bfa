/*
 * Handlers of the settings dialog. FormCreate loads the stored settings into the rendering combo
 * and the parallax checkbox. OK reads the stored settings again, replaces two of them with the
 * control values, writes all three back and ends the application. Cancel ends it without writing.
 * Published ties the names used in the form description to these members and handlers.
 */
#include "pSettingForm.h"

#include "Application.h"
#include "SettingsStore.h"

// The handlers reach the controls through this pointer, not through this, so it must point at the
// form before FormCreate runs.
TSettingForm* SettingForm = nullptr;

const TPublished<TSettingForm> TSettingForm::Published = {
    TSETTINGFORM,
    {Field("Button1", &TSettingForm::Button1), Field("Button2", &TSettingForm::Button2),
     Field("Label3", &TSettingForm::Label3), Field("RenderingCombo", &TSettingForm::RenderingCombo),
     Field("MPOParallaxCheck", &TSettingForm::MPOParallaxCheck),
     Field("Panel1", &TSettingForm::Panel1), Field("Label1", &TSettingForm::Label1),
     Field("Label2", &TSettingForm::Label2)},
    {{"FormCreate", &TSettingForm::FormCreate},
     {"Button2Click", &TSettingForm::Button2Click},
     {"Button1Click", &TSettingForm::Button1Click}},
};

void TSettingForm::FormCreate(TObject*)
{
    std::int32_t Mode;
    bool SwapLR;
    bool DisableMPOParallax;
    ReadSettings(Mode, SwapLR, DisableMPOParallax);
    SettingForm->RenderingCombo->ItemIndex(Mode);
    SettingForm->MPOParallaxCheck->Checked(DisableMPOParallax);
}

// Ends the application; nothing is read or stored.
void TSettingForm::Button2Click(TObject*) { Application.Terminate(); }

// Only SwapLR of what is read here reaches the key: it has no control, so
// the value stored at this moment is written back.
void TSettingForm::Button1Click(TObject*)
{
    std::int32_t Mode;
    bool SwapLR;
    bool DisableMPOParallax;
    ReadSettings(Mode, SwapLR, DisableMPOParallax);
    Mode = SettingForm->RenderingCombo->ItemIndex();
    DisableMPOParallax = SettingForm->MPOParallaxCheck->Checked();
    WriteSettings(Mode, SwapLR, DisableMPOParallax);
    Application.Terminate();
}
