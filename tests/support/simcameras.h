#pragma once

#include <vector>

#include <QString>
#include <opencv2/core.hpp>

// Simulated cameras in the sandbox of the current working directory: the simulated
// camera library stands where the vendor libraries are looked up (sandbox/lib), with
// one folder of stored images per camera. Every family's binding is forgotten on
// construction and destruction, so each test binds afresh; the destructor stops the
// library's threads.
class SimCameras {
public:
    struct Camera {
        int family;                  // 4 GX, 5 IDS uEye, 6 MindVision, 7 Hikvision
        QString serial;
        std::vector<cv::Mat> images;  // grey or BGR, one size
        bool mono = false;
    };

    explicit SimCameras(const std::vector<Camera>& cameras, int fps = 200);
    ~SimCameras();

    // A line for the library ("unplug 2", "replug 2", "stall 1", "count 1", ...).
    int Command(const QString& line);
    // The last value the program wrote to a feature of camera n (from 1, in the order
    // given), under the name the family's simulated library keeps it; NaN when never.
    double Feature(int n, const QString& name) const;

    // Writes the configuration and image folders below dir (the demo's layout).
    static bool WriteConfig(const QString& dir, const std::vector<Camera>& cameras, int fps);
    // Links the vendor library names below sandboxLib to the simulated library.
    static bool LinkLibraries(const QString& sandboxLib);

private:
    using CommandCall = int (*)(const char*);
    using FeatureCall = int (*)(int, const char*, double*);
    CommandCall command = nullptr;
    FeatureCall feature = nullptr;
};

// A frame whose every pixel is value: a stored image that shows at once whether a
// delivered frame is whole or a mix of two.
cv::Mat UniformImage(cv::Size size, int value, bool colour = false);
