// The count of live objects against the library's unloading, on the
// extension's own factory and objects with a module class of the test's.

#include "ComServer.h"
#include "SxClassFactory.h"
#include "SxModule.h"

#include <wrl/client.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TComServer Server;
// What DllCanUnloadNow would have answered each time a witness module went.
std::vector<HRESULT> AnswersWhileAModuleWent;

constexpr GUID WitnessClassID = {
    0x6B1D0F52, 0x2E4A, 0x4C17, {0x9A, 0x3E, 0x51, 0x0C, 0x7D, 0x22, 0x84, 0xF1}};
constexpr TSxExtractImageSettings WitnessSettings = {L"Witness", WitnessClassID, L"Witness",
                                                     L"Witness", false,          L".witness"};

class TWitnessModule : public TSxModule {
public:
    TWitnessModule() { AddComponent(WitnessSettings); }
    ~TWitnessModule() override { AnswersWhileAModuleWent.push_back(Server.CanUnloadNow()); }
};

std::unique_ptr<TSxModule> CreateWitnessModule() { return std::make_unique<TWitnessModule>(); }

class ComObject : public testing::Test {
protected:
    void SetUp() override { AnswersWhileAModuleWent.clear(); }
    // On every path, so that no witness module outlives the test and goes
    // at exit, after this file's globals it writes to.
    void TearDown() override
    {
        FreeThreadModules();
        AnswersWhileAModuleWent.clear();
    }
};

// An object ends by giving its component back, which may free a module:
// the library must not be free to go before that is done.
TEST_F(ComObject, LibraryStaysUntilTheObjectHasFreedWhatItHeld)
{
    const TSxExtractImage Component(WitnessSettings);
    TSxComObjectFactory Factory(Server, &CreateWitnessModule, Component);
    Microsoft::WRL::ComPtr<IUnknown> First, Second;
    ASSERT_EQ(Factory.CreateInstance(nullptr, IID_IUnknown,
                                     reinterpret_cast<void**>(First.GetAddressOf())),
              S_OK);
    // The thread's module serves the first object, so the second gets a
    // further module, which goes with it.
    ASSERT_EQ(Factory.CreateInstance(nullptr, IID_IUnknown,
                                     reinterpret_cast<void**>(Second.GetAddressOf())),
              S_OK);
    First.Reset();
    EXPECT_TRUE(AnswersWhileAModuleWent.empty());
    Second.Reset();
    EXPECT_EQ(AnswersWhileAModuleWent, std::vector<HRESULT>{S_FALSE});
    EXPECT_EQ(Server.CanUnloadNow(), S_OK);
}

}  // namespace
