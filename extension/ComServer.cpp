/*
 * Holds the single TComServer that the exports use. Class-object requests are matched against its
 * factories by CLSID, unloading depends on its two counters, and registration runs through each
 * factory. ServerFileName reads the path of Instance, so Instance has to be set before that call.
 */
#include "ComServer.h"

#include "Errors.h"
#include "SxClassFactory.h"

TComServer ComServer;

TComServer::TComServer() = default;
TComServer::~TComServer() = default;

HRESULT TComServer::GetClassObject(REFCLSID ClassID, REFIID InterfaceID, void** Object)
{
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    for (const auto& Factory : Factories)
        if (IsEqualCLSID(Factory->ClassID(), ClassID))
            return Factory->QueryInterface(InterfaceID, Object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT TComServer::CanUnloadNow() const
{
    return ObjectCount == 0 && LockCount == 0 ? S_OK : S_FALSE;
}

HRESULT TComServer::UpdateRegistry(bool Register)
{
    try {
        for (const auto& Factory : Factories)
            Factory->UpdateRegistry(Register);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

std::wstring TComServer::ServerFileName() const
{
    // Paths may be longer than MAX_PATH: grow until the name fits.
    std::wstring Name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            GetModuleFileNameW(Instance, Name.data(), static_cast<DWORD>(Name.size()));
        if (Length == 0)
            throw Exception("Cannot get the library's file name");
        // A length equal to the buffer size means the name was cut short. For example, at 260
        // characters the buffer doubles to 520 and the call is repeated.
        if (Length < Name.size()) {
            Name.resize(Length);
            return Name;
        }
        Name.resize(Name.size() * 2);
    }
}
