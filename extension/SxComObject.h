#pragma once
// The COM object the shell talks to: it wraps one extractor component, taken
// from the calling thread's module for the object's lifetime, and passes
// the shell's file and thumbnail calls on to it.

#include "ComServer.h"
#include "SxModule.h"

#include <objidl.h>
#include <shobjidl.h>

#include <atomic>
#include <string>

class TSxComObject : public IPersistFile, public IExtractImage {
public:
    TSxComObject(TComServer& Server, TSxModuleClass ModuleClass, const std::wstring& ComponentName);
    virtual ~TSxComObject() = default;
    TSxComObject(const TSxComObject&) = delete;
    TSxComObject& operator=(const TSxComObject&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID InterfaceID, void** Object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IPersist, IPersistFile
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* ClassID) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR FileName, DWORD Mode) override;
    HRESULT STDMETHODCALLTYPE Save(LPCOLESTR FileName, BOOL Remember) override;
    HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR FileName) override;
    HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* FileName) override;
    // IExtractImage
    HRESULT STDMETHODCALLTYPE GetLocation(LPWSTR PathBuffer, DWORD PathSize, DWORD* Priority,
                                          const SIZE* Size, DWORD ColorDepth,
                                          DWORD* Flags) override;
    HRESULT STDMETHODCALLTYPE Extract(HBITMAP* Bitmap) override;

private:
    // Destroyed after the lease (members go in reverse order), whose end
    // takes the modules' lock, frees GDI objects and may free a module.
    TObjectCountHolder FCount;
    TSxComponentLease FLease;
    std::atomic<ULONG> FRefCount{1};
};
