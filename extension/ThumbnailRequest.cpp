#include "Binocle.h"
#include "FileStream.h"
#include "Fit.h"
#include "MPOImageDMUnit.h"
#include "NkDIB.h"
#include "SettingsStore.h"

#include <memory>

void TSxModule1::SxExtractImage1ExtractImage(TSxExtractImage& Sender, TBitmap& Image,
                                             const TSxSize& Size)
{
    // Declared in the reverse of their release order: stream, picture, reader.
    auto Reader = std::make_unique<TBinocle>();
    std::unique_ptr<TNkDIB> Picture;
    std::unique_ptr<TFileStream> Stream;

    std::int32_t Mode = 0;
    bool SwapLR = false;
    bool DisableMPOParallax = false;
    ReadSettings(Mode, SwapLR, DisableMPOParallax);
    Reader->RenderingMode = Mode;
    Reader->SwapLR = SwapLR;
    Reader->DisableMPOParallax = DisableMPOParallax;

    Image.SetWidth(Size.Width);
    Image.SetHeight(Size.Height);

    // Opened by the wide path, so names outside the ANSI code page work too.
    const std::wstring Path = Sender.FileNames.empty() ? std::wstring() : Sender.FileNames.front();
    Stream = std::make_unique<TFileStream>(Path);

    Picture = Reader->Compose(*Stream, true);
    if (Picture) {
        const TRect Target =
            FitPicture(Image.GetWidth(), Image.GetHeight(), Picture->Width(), Picture->Height());
        Image.GetCanvas().StretchDraw(Target, Picture.get());
    }
}
