#pragma once
// One class factory for each shell component of a module class. Objects are
// apartment-threaded; every request makes a new object.

#include "SxModule.h"

#include <unknwn.h>

#include <string>

class TComServer;

class TSxComObjectFactory : public IClassFactory {
public:
    TSxComObjectFactory(TComServer& Server, TSxModuleClass ModuleClass,
                        const TSxExtractImage& Component);

    const GUID& ClassID() const { return FClassID; }
    // The class entries, then the component's own; removal the other way round.
    void UpdateRegistry(bool Register);

    // IUnknown: a factory lives as long as the server; references to it keep
    // the library loaded.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID InterfaceID, void** Object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IClassFactory
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* Outer, REFIID InterfaceID,
                                             void** Object) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL Lock) override;

private:
    void RegisterClassEntries() const;
    void UnregisterClassEntries() const;
    std::wstring ProgID() const;

    TComServer& FServer;
    TSxModuleClass FModuleClass;
    GUID FClassID;
    std::wstring FClassName;
    std::wstring FDescription;
};

// Makes a passing module of the class and enters one factory for each of its
// shell components in the server's table.
void RegisterSxModule(TComServer& Server, TSxModuleClass ModuleClass);
