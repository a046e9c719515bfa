// The library's entry point and its four COM exports.

#include "ComServer.h"
#include "MPOImageDMUnit.h"
#include "SxModule.h"

#include <windows.h>

namespace {

BOOL ThumbnailLibraryEntry(HINSTANCE Instance, DWORD Reason, LPVOID Reserved)
{
    switch (Reason) {
    case DLL_PROCESS_ATTACH:
        ComServer.Instance = Instance;
        try {
            RegisterExtractorModule();
        } catch (...) {
            return FALSE;  // the library fails to load
        }
        return TRUE;
    case DLL_PROCESS_DETACH:
        // At process exit other threads are gone, perhaps holding the
        // modules' lock; the system reclaims everything then.
        if (!Reserved)
            FreeThreadModules();
        return TRUE;
    default:
        return TRUE;
    }
}

}  // namespace

// The run time calls DllMain once its own start-up is done.
extern "C" BOOL WINAPI DllMain(HINSTANCE Instance, DWORD Reason, LPVOID Reserved)
{
    return ThumbnailLibraryEntry(Instance, Reason, Reserved);
}

STDAPI DllGetClassObject(REFCLSID ClassID, REFIID InterfaceID, LPVOID* Object)
{
    return ComServer.GetClassObject(ClassID, InterfaceID, Object);
}

STDAPI DllCanUnloadNow() { return ComServer.CanUnloadNow(); }

STDAPI DllRegisterServer() { return ComServer.UpdateRegistry(true); }

STDAPI DllUnregisterServer() { return ComServer.UpdateRegistry(false); }
