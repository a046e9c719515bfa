#pragma once
// The data-module base of the shell-extension pack and the modules it keeps
// for the threads that call the library.

#include "SxExtractImage.h"

#include <memory>
#include <string>
#include <vector>

class TSxModule {
public:
    virtual ~TSxModule() = default;

    // The module's shell components, in the order of its description.
    const std::vector<std::unique_ptr<TSxExtractImage>>& Components() const { return FComponents; }
    TSxExtractImage* FindComponent(const std::wstring& Name) const;

protected:
    TSxExtractImage& AddComponent(const TSxExtractImageSettings& Settings);

private:
    std::vector<std::unique_ptr<TSxExtractImage>> FComponents;
};

// A module class: makes a new module of that class from its description.
using TSxModuleClass = std::unique_ptr<TSxModule> (*)();

// One component taken for a COM object or a registration on the calling
// thread, given back when the lease ends. The thread's module of the class
// (the one made last) is reused; a further module is made, and kept only
// until its lease ends, while the component already serves a live object.
class TSxComponentLease {
public:
    TSxComponentLease(TSxModuleClass ModuleClass, const std::wstring& ComponentName);
    ~TSxComponentLease();
    TSxComponentLease(const TSxComponentLease&) = delete;
    TSxComponentLease& operator=(const TSxComponentLease&) = delete;

    TSxExtractImage& Component() const { return *FComponent; }

private:
    TSxExtractImage* FComponent;
};

// Frees every kept module; run when the library is unloaded.
void FreeThreadModules();
