// Writes the fuzz target's seed corpus into a folder: fixture-writer files
// (two views, previews, maker notes, both byte orders, progressive data, the
// broken files a request meets), each behind a byte of request settings.
//   mpo_seeds FOLDER

#include "ComposeOptions.h"
#include "HardeningFiles.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool WriteSeed(const std::string& Path, std::uint8_t Options, const fixture::Bytes& File)
{
    std::ofstream out(Path, std::ios::binary);
    out.put(static_cast<char>(Options));
    out.write(reinterpret_cast<const char*>(File.data()),
              static_cast<std::streamsize>(File.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mpo_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<fixture::Bytes> files;
    for (const bool bigEndian : {false, true})
        for (const bool previews : {true, false})
            files.push_back(
                hardening::StereoMpo({.Previews = previews, .BigEndian = bigEndian}).Data);
    files.push_back(hardening::StereoMpo({.Progressive = true}).Data);
    for (auto& sample : hardening::RequestSamples())
        files.push_back(std::move(sample.Bytes));

    int n = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Each file once per rendering, swap and parallax setting would be
        // too many; spread the settings over the files instead.
        for (int variant = 0; variant < 4; ++variant) {
            const TComposeOptions options{variant, (i + variant) % 2 == 1, variant == 3,
                                          variant != 1};
            const std::string path = folder + "/seed-" + std::to_string(n++);
            if (!WriteSeed(path, options.Encode(), files[i])) {
                std::fprintf(stderr, "mpo_seeds: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
