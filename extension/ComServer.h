#pragma once
// The library's in-process COM server: its table of class objects, the count
// of live objects and server locks, and what the four exports do.

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class TSxComObjectFactory;

class TComServer {
public:
    TComServer();
    ~TComServer();

    HINSTANCE Instance = nullptr;
    std::vector<std::unique_ptr<TSxComObjectFactory>> Factories;
    // Live objects (class objects included while held) and LockServer locks.
    std::atomic<long> ObjectCount{0};
    std::atomic<long> LockCount{0};

    HRESULT GetClassObject(REFCLSID ClassID, REFIID InterfaceID, void** Object);
    HRESULT CanUnloadNow() const;
    // Writes, or removes, every factory's entries; E_FAIL on any exception.
    HRESULT UpdateRegistry(bool Register);
    // The library's full path.
    std::wstring ServerFileName() const;
};

// One count of a live object, held as long as the holder lives. An object
// declares it before everything else it owns, so that the count falls only
// once all of that is released: DllCanUnloadNow answers S_FALSE while the
// object still frees its locks, GDI objects and modules. After the count falls
// the library still runs the end of the destructor, operator delete and the
// return from Release; COM's unload delay covers that last stretch.
class TObjectCountHolder {
public:
    explicit TObjectCountHolder(TComServer& Server) : FServer(Server) { ++FServer.ObjectCount; }
    ~TObjectCountHolder() { --FServer.ObjectCount; }
    TObjectCountHolder(const TObjectCountHolder&) = delete;
    TObjectCountHolder& operator=(const TObjectCountHolder&) = delete;

private:
    TComServer& FServer;
};

extern TComServer ComServer;
