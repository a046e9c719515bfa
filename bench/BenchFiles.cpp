/*
 * Builds each benchmark MPO through hardening::StereoMpo the first time it is asked for, then
 * keeps it in a function-local map keyed by all five arguments. Later calls with the same size and
 * kind return a reference to the stored file without making it again.
 */
#include "BenchFiles.h"

#include "HardeningFiles.h"

#include <map>
#include <tuple>

const TBenchFile& BenchFile(int Width, int Height, bool WithPreviews, bool Progressive,
                            bool Aligned)
{
    static std::map<std::tuple<int, int, bool, bool, bool>, TBenchFile> files;
    const auto key = std::make_tuple(Width, Height, WithPreviews, Progressive, Aligned);
    if (const auto it = files.find(key); it != files.end())
        return it->second;
    hardening::TStereoLayout layout;
    layout.Width = Width;
    layout.Height = Height;
    layout.Previews = WithPreviews;
    layout.PreviewWidth = PreviewWidth;
    layout.PreviewHeight = PreviewHeight;
    layout.Progressive = Progressive;
    layout.Parallax = !Aligned;
    const hardening::TStereoFile made = hardening::StereoMpo(layout);
    TBenchFile file;
    file.Mpo = made.Data;
    if (WithPreviews) {
        file.LeftPreview = made.Previews[0];
        file.RightPreview = made.Previews[1];
    }
    // The returned reference stays valid for the whole run because std::map never moves its nodes
    // when later files are inserted.
    return files.emplace(key, std::move(file)).first->second;
}
