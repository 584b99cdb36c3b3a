/*
 * Reads pictures from a video device through FFmpeg and turns them into OpenCV images of a fixed
 * size. Open sets up the input, the decoder and the reusable frames; init_filters may then add a
 * filter graph, which depends on the open decoder and is lost on Close. ReadFrame takes one packet
 * through decoder, optional graph and avframe_to_cvmat. Failures while opening go back to the
 * closed state, so a later Open can start afresh.
 */
#include "camera/v4l2capture.h"

#include <algorithm>
#include <vector>

#include <QDebug>

#include "platform/host.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

bool V4l2HasVideoStream(const QString& device)
{
    // FFmpeg finds device inputs by name only after avdevice_register_all has run; before that the
    // answer here is false.
    const AVInputFormat* format = av_find_input_format("video4linux2");
    if (!format)
        return false;
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return false;
    const QByteArray path = Host::systemPath(device).toLocal8Bit();
    if (avformat_open_input(&context, path.constData(), format, nullptr) != 0)
        return false;  // the context was freed by the failed open
    bool video = false;
    // Some inputs reveal their streams only once packets are read, so the streams are counted
    // after this call.
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        for (unsigned i = 0; i < context->nb_streams; ++i)
            video = video || context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    }
    avformat_close_input(&context);
    return video;
}

V4l2Capture::~V4l2Capture()
{
    Close();
}

// An open capture is closed first, so the call also serves to reopen, and filters must be built
// again afterwards.
bool V4l2Capture::Open(const char* inputFormat, const QString& url, const std::map<std::string, std::string>& options)
{
    Close();
    const AVInputFormat* format = av_find_input_format(inputFormat);
    if (!format)
        return false;
    AVDictionary* dict = nullptr;
    for (const auto& [key, value] : options)
        av_dict_set(&dict, key.c_str(), value.c_str(), 0);
    input = avformat_alloc_context();
    const QByteArray path = url.toLocal8Bit();
    // FFmpeg takes the options it knows out of dict and leaves the others, which are freed below
    // without being reported.
    const int opened = input ? avformat_open_input(&input, path.constData(), format, &dict) : -1;
    av_dict_free(&dict);
    if (opened != 0) {
        input = nullptr;  // freed by the failed open
        return false;
    }
    // From here on the input is owned, so each failure has to go through Close.
    if (avformat_find_stream_info(input, nullptr) < 0) {
        Close();
        return false;
    }
    // The last video stream is the one read.
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            stream = static_cast<int>(i);
    }
    // Without a video stream the index is still -1, which ends in the same exit as an unknown
    // codec.
    const AVCodec* codec = stream >= 0 ? avcodec_find_decoder(input->streams[stream]->codecpar->codec_id) : nullptr;
    if (!codec) {
        Close();
        return false;
    }
    decoder = avcodec_alloc_context3(codec);
    // The stream's parameters must be in the context before the decoder is opened, as it may need
    // the size and codec setup data.
    if (!decoder || avcodec_parameters_to_context(decoder, input->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
        Close();
        return false;
    }
    // Allocated once and reused by each read, which must therefore release their contents every
    // time.
    decoded = av_frame_alloc();
    filtered = av_frame_alloc();
    packet = av_packet_alloc();
    if (!decoded || !filtered || !packet) {
        Close();
        return false;
    }
    return true;
}

void V4l2Capture::FreeFilters()
{
    avfilter_graph_free(&graph);  // frees the source and sink filters with it
    // Both pointed into the freed graph and would dangle.
    source = nullptr;
    sink = nullptr;
}

// Works on a half-opened or already closed capture, because the FFmpeg free calls accept null and
// reset the pointers they are given.
void V4l2Capture::Close()
{
    FreeFilters();
    av_packet_free(&packet);
    av_frame_free(&decoded);
    av_frame_free(&filtered);
    avcodec_free_context(&decoder);
    if (input)
        avformat_close_input(&input);
    input = nullptr;
    stream = -1;
}

// The graph's input is described by the decoder's size and pixel format, so this fails with EINVAL
// before Open.
int V4l2Capture::init_filters(const char* description)
{
    FreeFilters();
    if (!decoder || !input)
        return AVERROR(EINVAL);
    const AVFilter* bufferSource = avfilter_get_by_name("buffer");
    const AVFilter* bufferSink = avfilter_get_by_name("buffersink");
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    graph = avfilter_graph_alloc();
    int ret = 0;
    if (!outputs || !inputs || !graph || !bufferSource || !bufferSink) {
        ret = AVERROR(ENOMEM);
    } else {
        const AVRational timeBase = input->streams[stream]->time_base;
        char args[512];
        // A 640x480 stream with time base 1/30 and unknown aspect 0/1 gives
        // "video_size=640x480:...:time_base=1/30:pixel_aspect=0/1". A zero aspect denominator is
        // raised to 1.
        snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", decoder->width,
                 decoder->height, decoder->pix_fmt, timeBase.num, timeBase.den, decoder->sample_aspect_ratio.num,
                 std::max(decoder->sample_aspect_ratio.den, 1));
        ret = avfilter_graph_create_filter(&source, bufferSource, "in", args, nullptr, graph);
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Cannot create buffer source\n");
        } else if ((ret = avfilter_graph_create_filter(&sink, bufferSink, "out", nullptr, nullptr, graph)) < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Cannot create buffer sink\n");
        } else {
            // AV_PIX_FMT_NONE ends the list. As the sink takes grey only, a colour picture read
            // through the graph has three equal channels.
            const enum AVPixelFormat formats[] = {AV_PIX_FMT_GRAY8, AV_PIX_FMT_NONE};
            ret = av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
            if (ret < 0)
                av_log(nullptr, AV_LOG_ERROR, "Cannot set output pixel format\n");
        }
        if (ret >= 0) {
            // The names are seen from outside the chain: the source's output feeds the chain's
            // open input, and the chain's open output feeds the sink. They are duplicated because
            // avfilter_inout_free frees them.
            outputs->name = av_strdup("in");
            outputs->filter_ctx = source;
            outputs->pad_idx = 0;
            outputs->next = nullptr;
            inputs->name = av_strdup("out");
            inputs->filter_ctx = sink;
            inputs->pad_idx = 0;
            inputs->next = nullptr;
            ret = avfilter_graph_parse_ptr(graph, description, &inputs, &outputs, nullptr);
            if (ret >= 0)
                ret = avfilter_graph_config(graph, nullptr);
        }
    }
    // Parsing may leave entries in either list, so both are freed on success and failure alike.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (ret < 0)
        FreeFilters();
    return ret;
}

int V4l2Capture::ReadFrame(cv::Mat* out, bool colour, int width, int height)
{
    if (!input)
        return AVERROR(EINVAL);
    int ret = av_read_frame(input, packet);
    if (ret < 0)
        return ret;
    if (packet->stream_index != stream) {
        av_packet_unref(packet);
        return 0;
    }
    ret = avcodec_send_packet(decoder, packet);
    // The decoder holds its own reference to the data, so the packet can be released even when
    // sending failed.
    av_packet_unref(packet);
    // EAGAIN only means that finished pictures must be taken out first, which the loop below does.
    if (ret < 0 && ret != AVERROR(EAGAIN))
        return ret;
    int produced = 0;
    // A packet may complete more than one picture; the newest one is delivered.
    while (avcodec_receive_frame(decoder, decoded) == 0) {
        if (!graph) {
            *out = avframe_to_cvmat(decoded, colour, width, height);
            produced = out->empty() ? produced : 1;
        } else if (av_buffersrc_add_frame_flags(source, decoded, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0) {
            // A filter may hold a picture back or give several, so the sink is drained. The source
            // keeps its own reference to decoded, which leaves the release below valid with and
            // without a graph.
            while (av_buffersink_get_frame(sink, filtered) >= 0) {
                *out = avframe_to_cvmat(filtered, colour, width, height);
                produced = out->empty() ? produced : 1;
                av_frame_unref(filtered);
            }
        }
        av_frame_unref(decoded);
    }
    return produced;
}

// A 1280x720 frame for 640x480 has scale min(0.5, 0.667) = 0.5, becomes 640x360 and lies at (0,
// 60). A 320x240 frame is not enlarged and lies at (160, 120).
cv::Mat avframe_to_cvmat(const AVFrame* frame, bool colour, int width, int height)
{
    if (!frame || frame->width <= 0 || frame->height <= 0 || width <= 0 || height <= 0)
        return cv::Mat();
    int w = frame->width;
    int h = frame->height;
    if (w > width || h > height) {
        const double scale = std::min(double(width) / w, double(height) / h);
        // The lower bound keeps very flat frames visible: 5000x2 into 640x480 would otherwise get
        // height 0.
        w = std::clamp(static_cast<int>(w * scale), 1, width);
        h = std::clamp(static_cast<int>(h * scale), 1, height);
    }
    const int type = colour ? CV_8UC3 : CV_8UC1;
    // Colour is in RGB order, not OpenCV's usual BGR.
    const AVPixelFormat target = colour ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_GRAY8;
    cv::Mat picture(height, width, type, cv::Scalar::all(0));
    // A view into picture, not a copy: what is written to it lands in the result.
    cv::Mat placed = picture(cv::Rect((width - w) / 2, (height - h) / 2, w, h));
    SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), w, h,
                                        target, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        return cv::Mat();
    // The scaler may write a little past the end of a row, so it writes into rows of
    // its own with room to spare, and the picture is copied into place from there.
    const int channels = colour ? 3 : 1;
    // Rounded up to a multiple of 64 plus 64 spare bytes: 100 grey pixels give 128 + 64 = 192. The
    // buffer also has one spare row.
    const int stride = ((w * channels + 63) / 64) * 64 + 64;
    std::vector<uint8_t> scratch(static_cast<size_t>(stride) * (h + 1));
    uint8_t* planes[4] = {scratch.data(), nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    // This header only borrows scratch, so the copy must happen before the buffer goes.
    cv::Mat(h, w, type, scratch.data(), static_cast<size_t>(stride)).copyTo(placed);
    return picture;
}
