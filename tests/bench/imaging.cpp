// Figures of the imaging library on one core: locating, region matching, blobs and
// conversions. Run: bench_imaging (OpenCV's own threads are switched off by its main; pin the
// process to one CPU with taskset for steady figures).

#include "support/mouldscene.h"
#include "vision/imaging/blobs.h"
#include "vision/imaging/conversions.h"
#include "vision/imaging/findshape.h"
#include "vision/imaging/graymatch.h"
#include "vision/imaging/surf.h"
#include "vision/imaging/transforms.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

namespace {

// The fixed boxes below are laid out for this size: the 300 x 300 and the 500 x 500 box are both
// centred on (640, 512), the middle of the frame, so a smaller frame means moving them too.
const cv::Size kFrame(1280, 1024);

// Built on the first call and shared by all later ones. Crops such as Scene()(box) are views of
// the same pixels, so nothing may draw into them without cloning first.
const cv::Mat& Scene()
{
    static const cv::Mat scene = MouldScene(kFrame, 7);
    return scene;
}

// A 300 x 300 model in a 400 x 400 window; the part moved by (+12, -5) and, with
// turns searched, turned by 5 degrees.
void BM_FindShape(benchmark::State& state)
{
    const int range = int(state.range(0));
    const cv::Rect box(490, 362, 300, 300);
    const cv::Point c(box.x + 150, box.y + 150);
    // A margin of 50 on each side. Turned by 5 degrees, the box reaches about 163 pixels from its
    // centre instead of 150; with the shift of 12 that is 175, still inside the window's 200.
    const cv::Rect window(box.x - 50, box.y - 50, 400, 400);
    FindShape model;
    // Set-up before the loop over state is not timed, though the library may call the whole
    // function several times while it settles the iteration count.
    model.CreateShape(Scene()(box), 0.0, 0, range, c.x, c.y, false, 255, cv::Mat(), 5, 0);
    const cv::Mat frame = SceneVariant(Scene(), {12, -5}, range ? 5.0 : 0.0, c, 1.0, 0, 3, 1);
    // The clone gives the search its own compact 400 x 400 image instead of a view with the full
    // frame's row stride.
    const cv::Mat search = frame(window).clone();
    double x, y, score, angle;
    for (auto _ : state)
        benchmark::DoNotOptimize(model.Find(search, 0, &x, &y, &score, &angle));
    state.counters["score"] = score;
}
BENCHMARK(BM_FindShape)->Arg(0)->Arg(10)->ArgName("angle_range")->Unit(benchmark::kMillisecond);

// Common input of the two region-matching benchmarks, so both work on the same pixels. The fixed
// seed keeps the templates the same from run to run.
struct Region {
    cv::Rect box{390, 262, 500, 500};
    std::vector<cv::Mat> templates;
    cv::Mat image;
    Region()
    {
        cv::RNG rng(3);
        const cv::Point2d c(640, 512);
        for (int t = 0; t < 5; ++t)
            templates.push_back(SceneVariant(Scene(), {rng.uniform(-1.0, 1.0), rng.uniform(-1.0, 1.0)}, 0, c,
                                             rng.uniform(0.97, 1.03), 0, 3, 10 + t)(box).clone());
        // The factor 1.08 lies outside the 0.97 to 1.03 drawn for the templates, so this image
        // differs from them by more than the chip.
        image = SceneVariant(Scene(), {1, -2}, 0, c, 1.08, 0, 3, 99)(box).clone();
        // One 5 x 5 chip, 60 grey levels brighter than the surface under it.
        const cv::Rect chip(200, 200, 5, 5);
        // The chip position counts from the crop's corner, so (200, 200) is (590, 462) in the
        // frame. The mean is taken before the fill and replaces the texture: a patch averaging 100
        // becomes a flat 160.
        cv::rectangle(image, chip, cv::mean(image(chip)) + cv::Scalar(60), cv::FILLED);
    }
};

void BM_GrayMatch(benchmark::State& state)
{
    const Region r;
    GrayMatch gm;
    gm.Create(r.box.width, r.box.height, cv::Mat(), 0);
    for (const cv::Mat& t : r.templates)
        gm.AddTemp(t);
    gm.Train(30, 0, 100, 150);
    cv::Mat out;
    int marked = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(marked = gm.Match(r.image, out));
    // Result of the last pass, reported beside the time so that a change in what is found shows up
    // along with a change in speed.
    state.counters["marked"] = marked;
}
BENCHMARK(BM_GrayMatch)->Unit(benchmark::kMillisecond);

void BM_SURF(benchmark::State& state)
{
    const Region r;
    SURF sf;
    sf.Create(r.box.width, r.box.height, cv::Mat());
    for (const cv::Mat& t : r.templates)
        sf.AddTemp(t, 1, 50, 80);
    sf.Train(0, 0, 0, 0);
    cv::Mat out;
    double score = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(score = sf.Match(r.image, out));
    state.counters["score"] = score;
}
BENCHMARK(BM_SURF)->Unit(benchmark::kMillisecond);

void BM_Blobs(benchmark::State& state)
{
    // A judged frame: scattered specks and a few larger marks.
    cv::Mat marks(kFrame, CV_8UC1, cv::Scalar(0));
    cv::RNG rng(1);
    // The upper bounds are exclusive: centres stay inside the frame and radii run from 0 to 3.
    // Discs may touch or overlap, so the blob count can be below 2000.
    for (int i = 0; i < 2000; ++i)
        cv::circle(marks, cv::Point(rng.uniform(0, kFrame.width), rng.uniform(0, kFrame.height)),
                   rng.uniform(0, 4), cv::Scalar(255), cv::FILLED);
    int count = 0;
    for (auto _ : state) {
        // Constructed inside the loop, so each pass times building the result from the image and
        // destroying it again.
        const CBlobResult blobs(marks, nullptr, 0);
        benchmark::DoNotOptimize(count = blobs.GetNumBlobs());
    }
    state.counters["blobs"] = count;
}
BENCHMARK(BM_Blobs)->Unit(benchmark::kMillisecond);

void BM_RGB2RGBA(benchmark::State& state)
{
    cv::Mat rgb(kFrame, CV_8UC3, cv::Scalar(10, 120, 230)), rgba;
    for (auto _ : state)
        benchmark::DoNotOptimize(RGB2RGBA(rgba, rgb, kFrame.width, kFrame.height));
}
BENCHMARK(BM_RGB2RGBA)->Unit(benchmark::kMillisecond);

void BM_RGBA2Gray(benchmark::State& state)
{
    cv::Mat rgba(kFrame, CV_8UC4, cv::Scalar(10, 120, 230, 255)), grey;
    for (auto _ : state)
        benchmark::DoNotOptimize(RGBA2Gray(grey, rgba, kFrame.width, kFrame.height));
}
BENCHMARK(BM_RGBA2Gray)->Unit(benchmark::kMillisecond);

void BM_RGBA2Hue(benchmark::State& state)
{
    cv::Mat rgba(kFrame, CV_8UC4), hue;
    // Random bytes from 0 to 255 vary the colour from pixel to pixel; a flat fill would give the
    // conversion the same case throughout.
    cv::randu(rgba, cv::Scalar::all(0), cv::Scalar::all(256));
    for (auto _ : state)
        benchmark::DoNotOptimize(RGBA2Hue(hue, rgba, kFrame.width, kFrame.height));
}
BENCHMARK(BM_RGBA2Hue)->Unit(benchmark::kMillisecond);

void BM_Gray2RGBA(benchmark::State& state)
{
    cv::Mat rgba;
    // Here the source comes first and the destination second, the reverse of the other three
    // conversions.
    for (auto _ : state)
        benchmark::DoNotOptimize(Gray2RGBA(Scene(), rgba, kFrame.width, kFrame.height));
}
BENCHMARK(BM_Gray2RGBA)->Unit(benchmark::kMillisecond);

// Position correction of one 300 x 300 region box, shift only and shift with turn.
void BM_CorrectBox(benchmark::State& state)
{
    const cv::Rect box(490, 362, 300, 300);
    cv::Mat out;
    for (auto _ : state) {
        // The plain move gets whole pixels, (-12, 5); the turned case adds the fractions, (-12.3,
        // 5.1), and 5 degrees about the box centre.
        if (state.range(0))
            TransformImage(Scene(), out, {-12.3, 5.1}, {640, 512}, 5.0, box);
        else
            MoveImage(Scene(), out, -12, 5, box);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_CorrectBox)->Arg(0)->Arg(1)->ArgName("turned")->Unit(benchmark::kMillisecond);

}  // namespace
