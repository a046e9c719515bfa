#pragma once
// The library's data module: one thumbnail extractor for ".MPO" files and its
// two event handlers.

#include "SxModule.h"

#include <windows.h>

class TSxModule1 : public TSxModule {
public:
    TSxModule1();

    TSxExtractImage& SxExtractImage1;

    // Asks whether another extractor's binding of the file type is replaced.
    void SxExtractImage1KeyAlreadyExist(GUID& RegisteredClass, bool& Overwrite);
    // Draws the file's composed picture into Image, fitted and centred.
    void SxExtractImage1ExtractImage(TSxExtractImage& Sender, TBitmap& Image, const TSxSize& Size);
};

// The extractor's class, fixed once and for all.
inline constexpr GUID SxExtractImage1ClassID = {
    0x15405CA8, 0x33C5, 0x4838, {0x93, 0xC4, 0x13, 0x39, 0xB3, 0x4F, 0x46, 0x0D}};

// Enters the module's class factories in the library's COM server; run once
// when the library is loaded.
void RegisterExtractorModule();
