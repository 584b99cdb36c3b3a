// mouldimages <folder> <width> <height> <count> <seed>
// Writes <count> PNG images of one synthetic mould as a camera sees it in successive
// cycles (small shifts, lighting and sensor noise) into <folder>.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "support/mouldscene.h"

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: mouldimages <folder> <width> <height> <count> <seed>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const int count = std::atoi(argv[4]);
    const unsigned seed = static_cast<unsigned>(std::atoi(argv[5]));
    if (width < 64 || height < 64 || width > 8192 || height > 8192 || count < 1 || count > 100) {
        std::fprintf(stderr, "mouldimages: size 64..8192, count 1..100\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const cv::Mat scene = MouldScene(cv::Size(width, height), seed);
    const cv::Point2d centre(width / 2.0, height / 2.0);
    for (int i = 0; i < count; ++i) {
        const cv::Point2d shift((i % 3) - 1, ((i / 3) % 3) - 1);
        const cv::Mat image = SceneVariant(scene, shift, 0.0, centre, 1.0 + 0.01 * (i % 4), 0.0, 2.0, seed + 17u * i);
        char name[32];
        std::snprintf(name, sizeof(name), "%03d.png", i);
        if (!cv::imwrite((folder / name).string(), image)) {
            std::fprintf(stderr, "mouldimages: cannot write %s\n", (folder / name).c_str());
            return 1;
        }
    }
    return 0;
}
