#pragma once

#include <map>
#include <string>

#include <QString>
#include <opencv2/core.hpp>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVFilterGraph;
struct AVFilterContext;
struct SwsContext;

// True when the device (a system path such as "/dev/video0", taken through the host
// seam) opens as a "video4linux2" input and carries a video stream.
bool V4l2HasVideoStream(const QString& device);

// One USB camera read through FFmpeg: packets are read and decoded, passed through the
// contrast/gamma/sharpen filter chain when one is built, and placed as a grey (or RGB24)
// picture of the processing size. Not locked: the owner serialises every call (the
// camera's frame mutex).
class V4l2Capture {
public:
    V4l2Capture() = default;
    V4l2Capture(const V4l2Capture&) = delete;
    V4l2Capture& operator=(const V4l2Capture&) = delete;
    ~V4l2Capture();

    // Opens url with the named FFmpeg input ("video4linux2" for a device path, which
    // the caller has taken through the host seam). False leaves it closed.
    bool Open(const char* inputFormat, const QString& url, const std::map<std::string, std::string>& options = {});
    // Frees the input, the decoder, the frames and the filter graph.
    void Close();
    bool IsOpen() const { return input != nullptr; }

    // Replaces the filter graph by one built from description (the old one is freed);
    // its output is GRAY8. Returns the FFmpeg result (negative on failure, which leaves
    // no graph: frames then pass unfiltered).
    int init_filters(const char* description);
    bool HasFilters() const { return graph != nullptr; }

    // One read: 1 when a picture was produced into out (width x height of the processing
    // size, CV_8UC1, or CV_8UC3 RGB with colour), 0 when this packet gave none (another
    // stream, decoder still filling), negative on a read or decode failure.
    int ReadFrame(cv::Mat* out, bool colour, int width, int height);

private:
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    int stream = -1;
    AVFrame* decoded = nullptr;
    AVFrame* filtered = nullptr;
    AVPacket* packet = nullptr;
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;

    void FreeFilters();
};

// A decoded frame of any size and pixel format as the program processes it: converted
// to grey (RGB24 with colour) and centred on black in width x height. A frame larger
// than that is scaled down to fit, keeping its proportions, so no part of it is placed
// outside the picture.
cv::Mat avframe_to_cvmat(const AVFrame* frame, bool colour, int width, int height);
