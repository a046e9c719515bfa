#pragma once
// TJPEGImage: a JPEG picture over libjpeg. A load reads the header only and
// remembers where the picture lies in its stream; the pixels are decoded when
// the picture is drawn, pulling the bytes from the stream on demand.

#include <cstdint>
#include <functional>

class TStream;

class TJPEGImage {
public:
    TJPEGImage() = default;
    TJPEGImage(const TJPEGImage&) = delete;
    TJPEGImage& operator=(const TJPEGImage&) = delete;

    // Loads the picture that begins at Position. The stream must outlive every
    // draw of the picture. A position exactly at the end of the stream gives an
    // empty picture. Raises when the position cannot be reached or the header
    // cannot be read (EJPEG for bad data, for arithmetic-coded data, for a
    // picture larger than any bitmap and for a progressive one whose
    // coefficients pass the decoder's memory); the picture then still holds
    // its data, is not empty, and raises EJPEG when it is drawn.
    void LoadFromStream(TStream& Stream, std::int64_t Position);

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    bool Empty() const { return FStream == nullptr; }

    // Row: Width() pixels of one row, three bytes each: blue, green, red.
    using TRowSink = std::function<void(std::int32_t Y, const std::uint8_t* Row)>;

    // Decodes the whole image at full size and hands its rows to Sink from
    // the top; Ready, when given, is called before the first row, once the
    // decoder has taken in all the scans of a progressive image. Raises EJPEG
    // on a decoding error, on a picture whose load failed, and on scans that
    // ask more work than a view of the largest side-by-side picture needs.
    // Does nothing for an empty picture.
    void DecodeRows(const TRowSink& Sink, const std::function<void()>& Ready = {}) const;

private:
    TStream* FStream = nullptr;
    std::int64_t FStart = 0;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    bool FHeaderRead = false;  // false after a failed load
};
