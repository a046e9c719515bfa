/*
 * Builds the data module's single extractor from its stored settings and wires the extractor's two
 * events to the module's handlers. When the library loads, it hands the module's factory function
 * to the COM server.
 */
#include "MPOImageDMUnit.h"

#include "ComServer.h"
#include "SxClassFactory.h"

namespace {

// The module's stored description.
constexpr TSxExtractImageSettings SxExtractImage1Settings = {
    L"SxExtractImage1",
    SxExtractImage1ClassID,
    L"Twinframe Preview",
    L"MPOFileExtractImage",
    false,
    L".MPO",
};

// This is the module class given to the server. Each call makes a fresh module, because leases and
// RegisterSxModule each need a module of their own.
std::unique_ptr<TSxModule> CreateSxModule1() { return std::make_unique<TSxModule1>(); }

}  // namespace

TSxModule1::TSxModule1() : SxExtractImage1(AddComponent(SxExtractImage1Settings))
{
    SxExtractImage1.OnKeyAlreadyExist = [this](GUID& RegisteredClass, bool& Overwrite) {
        SxExtractImage1KeyAlreadyExist(RegisteredClass, Overwrite);
    };
    SxExtractImage1.OnExtractImage = [this](TSxExtractImage& Sender, TBitmap& Image,
                                            const TSxSize& Size) {
        SxExtractImage1ExtractImage(Sender, Image, Size);
    };
}

// Overwrite comes in holding the component's OverwriteExistent. Only a Yes answer sets it true;
// any other answer, including a box that fails to show, sets it false.
void TSxModule1::SxExtractImage1KeyAlreadyExist(GUID&, bool& Overwrite)
{
    // With no owner window the box is centred on the screen.
    const int Answer = MessageBoxW(nullptr, L"Extension already registered. Owerwrite?", L"Warning",
                                   MB_ICONWARNING | MB_YESNO | MB_TASKMODAL);
    Overwrite = Answer == IDYES;
}

void RegisterExtractorModule() { RegisterSxModule(ComServer, &CreateSxModule1); }
