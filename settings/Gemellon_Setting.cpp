// The settings program: one dialog, no command line.
#include "Application.h"
#include "pSettingForm.h"

#include <exception>

namespace {

void RunSettingProgram()
{
    Application.Initialize();
    Application.Title(L"Twinframe setting");
    Application.CreateForm(SettingForm);
    Application.Run();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        RunSettingProgram();
    } catch (const std::exception&) {
        return 1;  // no window could be made: nothing was stored
    }
    return 0;
}
