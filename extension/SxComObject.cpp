/*
 * Implements the object the shell talks to. Construction counts it on the server and leases the
 * named component on the creating thread. QueryInterface hands out the IPersistFile or
 * IExtractImage view. File and image calls pass straight to the leased component. The last Release
 * deletes the object, which ends the lease before the server count drops.
 */
#include "SxComObject.h"

TSxComObject::TSxComObject(TComServer& Server, TSxModuleClass ModuleClass,
                           const std::wstring& ComponentName)
    : FCount(Server), FLease(ModuleClass, ComponentName)
{
}

HRESULT STDMETHODCALLTYPE TSxComObject::QueryInterface(REFIID InterfaceID, void** Object)
{
    if (!Object)
        return E_POINTER;
    // IUnknown, IPersist and IPersistFile share one pointer, so every identity query returns the
    // same address.
    if (IsEqualIID(InterfaceID, IID_IUnknown) || IsEqualIID(InterfaceID, IID_IPersist) ||
        IsEqualIID(InterfaceID, IID_IPersistFile))
        *Object = static_cast<IPersistFile*>(this);
    else if (IsEqualIID(InterfaceID, IID_IExtractImage))
        *Object = static_cast<IExtractImage*>(this);
    else {
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

// The atomic count lets threads add and drop references without a lock.
ULONG STDMETHODCALLTYPE TSxComObject::AddRef() { return ++FRefCount; }

ULONG STDMETHODCALLTYPE TSxComObject::Release()
{
    // The result comes from the decrement itself, so no member is read after a possible delete.
    const ULONG Count = --FRefCount;
    if (Count == 0)
        delete this;
    return Count;
}

HRESULT STDMETHODCALLTYPE TSxComObject::GetClassID(CLSID* ClassID)
{
    if (!ClassID)
        return E_POINTER;
    *ClassID = FLease.Component().CLSID;
    return S_OK;
}

// Nothing is ever saved, so the object always reports clean.
HRESULT STDMETHODCALLTYPE TSxComObject::IsDirty() { return S_FALSE; }

HRESULT STDMETHODCALLTYPE TSxComObject::Load(LPCOLESTR FileName, DWORD)
{
    return FLease.Component().Load(FileName);
}

HRESULT STDMETHODCALLTYPE TSxComObject::Save(LPCOLESTR, BOOL) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE TSxComObject::SaveCompleted(LPCOLESTR) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE TSxComObject::GetCurFile(LPOLESTR* FileName)
{
    if (FileName)
        *FileName = nullptr;
    return E_NOTIMPL;
}

// Colour depth and flags are ignored. The component fills in the path and priority and draws the
// thumbnail right away.
HRESULT STDMETHODCALLTYPE TSxComObject::GetLocation(LPWSTR PathBuffer, DWORD PathSize,
                                                    DWORD* Priority, const SIZE* Size, DWORD,
                                                    DWORD*)
{
    return FLease.Component().GetLocation(PathBuffer, PathSize, Priority, Size);
}

HRESULT STDMETHODCALLTYPE TSxComObject::Extract(HBITMAP* Bitmap)
{
    return FLease.Component().Extract(Bitmap);
}
