/*
 * Implements the per-thread module store: a mutex-guarded list of modules, each tagged with its
 * thread and module class. A lease takes the calling thread's newest module of the class if the
 * named component is free. Otherwise it makes and appends a further module. Ending a lease resets
 * the component and drops a further module once none of its components is busy.
 */
#include "SxModule.h"

#include "Errors.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

namespace {

struct TKeptModule {
    DWORD ThreadId;
    TSxModuleClass ModuleClass;
    std::unique_ptr<TSxModule> Module;
    bool Further;  // made while the thread's module was busy
};

std::mutex KeptModulesLock;
std::vector<TKeptModule> KeptModules;

TSxExtractImage& FindIn(const TSxModule& Module, const std::wstring& Name)
{
    TSxExtractImage* Component = Module.FindComponent(Name);
    if (!Component)
        throw Exception("The module has no such component");
    return *Component;
}

}  // namespace

TSxExtractImage* TSxModule::FindComponent(const std::wstring& Name) const
{
    for (const auto& Component : FComponents)
        if (Component->Name == Name)
            return Component.get();
    return nullptr;
}

TSxExtractImage& TSxModule::AddComponent(const TSxExtractImageSettings& Settings)
{
    FComponents.push_back(std::make_unique<TSxExtractImage>(Settings));
    return *FComponents.back();
}

TSxComponentLease::TSxComponentLease(TSxModuleClass ModuleClass, const std::wstring& ComponentName)
{
    const DWORD ThreadId = GetCurrentThreadId();
    const std::lock_guard<std::mutex> Guard(KeptModulesLock);
    // The search runs backwards so the newest module of this thread and class is found.
    const auto Last =
        std::find_if(KeptModules.rbegin(), KeptModules.rend(), [&](const TKeptModule& Kept) {
            return Kept.ThreadId == ThreadId && Kept.ModuleClass == ModuleClass;
        });
    const bool HasModule = Last != KeptModules.rend();
    TSxExtractImage* Component = HasModule ? &FindIn(*Last->Module, ComponentName) : nullptr;
    // A busy component already serves a live object, so a further module is made. A thread's first
    // module is marked not further and stays until FreeThreadModules.
    if (!Component || Component->Busy) {
        auto Module = ModuleClass();
        Component = &FindIn(*Module, ComponentName);
        KeptModules.push_back({ThreadId, ModuleClass, std::move(Module), HasModule});
    }
    Component->Busy = true;
    FComponent = Component;
}

TSxComponentLease::~TSxComponentLease()
{
    const std::lock_guard<std::mutex> Guard(KeptModulesLock);
    FComponent->Reset();
    FComponent->Busy = false;
    const auto Owner =
        std::find_if(KeptModules.begin(), KeptModules.end(), [&](const TKeptModule& Kept) {
            // The owner is matched by component address, since every module of a class reuses the
            // same names.
            return Kept.Module->FindComponent(FComponent->Name) == FComponent;
        });
    // A thread's first module stays for reuse, and so does a component whose owner is not found.
    if (Owner == KeptModules.end() || !Owner->Further)
        return;
    const auto& Components = Owner->Module->Components();
    if (std::none_of(Components.begin(), Components.end(), [](const auto& C) { return C->Busy; }))
        KeptModules.erase(Owner);
}

void FreeThreadModules()
{
    const std::lock_guard<std::mutex> Guard(KeptModulesLock);
    KeptModules.clear();
}
