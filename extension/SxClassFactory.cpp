/*
 * Implements the class factory that COM reaches through DllGetClassObject, one per module
 * component. Each factory makes a new TSxComObject per request and writes or removes its class's
 * registry entries. Factory references and locks exist only as counts on the server, and those
 * counts decide when the library may unload. Registration leases the component on the calling
 * thread, so the extension entries come from the same settings the objects use.
 */
#include "SxClassFactory.h"

#include "ComServer.h"
#include "Registry.h"
#include "SxComObject.h"

#include <new>

namespace {

// Starts with room for the long path plus its null. If the call reports a larger need, the buffer
// is resized to that length and the call is repeated. A result below the buffer size is the
// character count without the null.
std::wstring ShortPathName(const std::wstring& Path)
{
    std::wstring Short(Path.size() + 1, L'\0');
    for (;;) {
        const DWORD Length =
            GetShortPathNameW(Path.c_str(), Short.data(), static_cast<DWORD>(Short.size()));
        if (Length == 0)
            throw Exception("Cannot get the library's short path");
        if (Length < Short.size()) {
            Short.resize(Length);
            return Short;
        }
        Short.resize(Length);
    }
}

}  // namespace

TSxComObjectFactory::TSxComObjectFactory(TComServer& Server, TSxModuleClass ModuleClass,
                                         const TSxExtractImage& Component)
    : FServer(Server),
      FModuleClass(ModuleClass),
      FClassID(Component.CLSID),
      FClassName(Component.Name),
      FDescription(Component.Description)
{
}

void TSxComObjectFactory::UpdateRegistry(bool Register)
{
    // The lease yields this thread's component; ending the lease resets the component and may free
    // a further module.
    const TSxComponentLease Lease(FModuleClass, FClassName);
    if (Register) {
        RegisterClassEntries();
        Lease.Component().RegisterExtension();
    } else {
        Lease.Component().UnregisterExtension();
        UnregisterClassEntries();
    }
}

// Builds the file name without folder or last extension, then a dot and the class name. For
// example, Lib.dll with class SxExtractImage1 gives Lib.SxExtractImage1.
std::wstring TSxComObjectFactory::ProgID() const
{
    std::wstring Name = FServer.ServerFileName();
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so nothing is erased.
    Name.erase(0, Name.find_last_of(L"\\/") + 1);
    const std::size_t Dot = Name.rfind(L'.');
    if (Dot != std::wstring::npos)
        Name.erase(Dot);
    return Name + L"." + FClassName;
}

void TSxComObjectFactory::RegisterClassEntries() const
{
    const std::wstring Clsid = GuidToString(FClassID);
    const std::wstring ClassKey = L"CLSID\\" + Clsid;
    const std::wstring ServerKey = ClassKey + L"\\InprocServer32";
    const std::wstring ProgIDName = ProgID();
    std::wstring Path = FServer.ServerFileName();
    // The shell splits an unquoted server path at a blank.
    if (Path.find(L' ') != std::wstring::npos)
        Path = ShortPathName(Path);
    // Writes the class description, the server path with its threading model, the ProgID's
    // description and class identifier, and the class's link back to its ProgID.
    ApplyRegistryRows({
        {HKEY_CLASSES_ROOT, ClassKey, L"", FDescription},
        {HKEY_CLASSES_ROOT, ServerKey, L"", Path},
        {HKEY_CLASSES_ROOT, ServerKey, L"ThreadingModel", L"Apartment"},
        {HKEY_CLASSES_ROOT, ProgIDName, L"", FDescription},
        {HKEY_CLASSES_ROOT, ProgIDName + L"\\Clsid", L"", Clsid},
        {HKEY_CLASSES_ROOT, ClassKey + L"\\ProgID", L"", ProgIDName},
    });
}

void TSxComObjectFactory::UnregisterClassEntries() const
{
    const std::wstring ClassKey = L"CLSID\\" + GuidToString(FClassID);
    const std::wstring ProgIDName = ProgID();
    // Children go before their parents because a key with subkeys cannot be deleted this way. Keys
    // that are already missing are passed over by DeleteRegistryKey.
    for (const std::wstring& Key : {ClassKey + L"\\ProgID", ProgIDName + L"\\Clsid", ProgIDName,
                                    ClassKey + L"\\InprocServer32", ClassKey})
        DeleteRegistryKey(HKEY_CLASSES_ROOT, Key);
}

HRESULT STDMETHODCALLTYPE TSxComObjectFactory::QueryInterface(REFIID InterfaceID, void** Object)
{
    if (!Object)
        return E_POINTER;
    if (IsEqualIID(InterfaceID, IID_IUnknown) || IsEqualIID(InterfaceID, IID_IClassFactory)) {
        *Object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE TSxComObjectFactory::AddRef()
{
    // Factory references only move the server's object count; the server's table owns the factory,
    // and it is never deleted here.
    ++FServer.ObjectCount;
    return 2;
}

ULONG STDMETHODCALLTYPE TSxComObjectFactory::Release()
{
    // Nothing is released after the count falls: once it is 0 the library
    // may go.
    --FServer.ObjectCount;
    return 1;
}

HRESULT STDMETHODCALLTYPE TSxComObjectFactory::CreateInstance(IUnknown* Outer, REFIID InterfaceID,
                                                              void** Object)
{
    if (!Object)
        return E_POINTER;
    *Object = nullptr;
    if (Outer)
        return CLASS_E_NOAGGREGATION;
    try {
        // The new object starts with one reference. QueryInterface adds one on success, and
        // Release drops the starting one. On failure the object deletes itself; on success the
        // caller holds the only reference.
        auto* Created = new TSxComObject(FServer, FModuleClass, FClassName);
        const HRESULT Result = Created->QueryInterface(InterfaceID, Object);
        Created->Release();
        return Result;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT STDMETHODCALLTYPE TSxComObjectFactory::LockServer(BOOL Lock)
{
    // Locks are counted on the server, next to the object count.
    if (Lock)
        ++FServer.LockCount;
    else
        --FServer.LockCount;
    return S_OK;
}

void RegisterSxModule(TComServer& Server, TSxModuleClass ModuleClass)
{
    // The module made here only lists its components and dies on return; each factory keeps the
    // module class and makes modules later through leases.
    const auto Module = ModuleClass();
    for (const auto& Component : Module->Components())
        Server.Factories.push_back(
            std::make_unique<TSxComObjectFactory>(Server, ModuleClass, *Component));
}
