#include "shopfloorset.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace ShopFloor {

namespace {

constexpr int kTileW = kWidth / 2;
constexpr int kTileH = kHeight / 2;

cv::Point CavityCentre(int c)
{
    return cv::Point(kTileW / 2 + (c % 2) * kTileW, kTileH / 2 + (c / 2) * kTileH);
}

const cv::Size kPocket(58, 40);           // half axes of the cavity's pocket
const cv::Point kPinOffset(-24, 8);       // the ejector pin hole, from the cavity centre
constexpr int kPinRadius = 7;
// Places on the rim where the lamps glint.
const cv::Point kGlints[] = {{40, -44}, {-50, 30}, {62, -6}};

// The mould as machined: a textured steel face, four identical cavities (pocket, rim,
// ejector pin hole, two ribs), a parting line.
const cv::Mat& Mould()
{
    static const cv::Mat mould = [] {
        cv::RNG rng(2024);
        cv::Mat tileF(kTileH, kTileW, CV_32F), fine(kTileH, kTileW, CV_32F);
        rng.fill(tileF, cv::RNG::NORMAL, 0, 1);
        rng.fill(fine, cv::RNG::NORMAL, 0, 1);
        cv::GaussianBlur(tileF, tileF, cv::Size(), 8);
        cv::GaussianBlur(fine, fine, cv::Size(), 1.5);
        cv::normalize(tileF, tileF, -20, 20, cv::NORM_MINMAX);
        cv::normalize(fine, fine, -8, 8, cv::NORM_MINMAX);
        cv::Mat face = tileF + fine + 140.0f;
        cv::Mat tile;
        face.convertTo(tile, CV_8U);
        const cv::Point c(kTileW / 2, kTileH / 2);
        cv::ellipse(tile, c, kPocket + cv::Size(5, 5), 0, 0, 360, cv::Scalar(205), 4, cv::LINE_AA);
        cv::ellipse(tile, c, kPocket, 0, 0, 360, cv::Scalar(60), cv::FILLED, cv::LINE_AA);
        cv::line(tile, c + cv::Point(-5, -30), c + cv::Point(-5, 30), cv::Scalar(85), 3, cv::LINE_AA);
        cv::line(tile, c + cv::Point(20, -30), c + cv::Point(20, 30), cv::Scalar(85), 3, cv::LINE_AA);
        cv::circle(tile, c + kPinOffset, kPinRadius + 2, cv::Scalar(110), 2, cv::LINE_AA);
        cv::circle(tile, c + kPinOffset, kPinRadius, cv::Scalar(25), cv::FILLED, cv::LINE_AA);
        cv::Mat all;
        cv::repeat(tile, 2, 2, all);
        cv::line(all, cv::Point(0, kTileH), cv::Point(kWidth, kTileH), cv::Scalar(70), 2, cv::LINE_AA);
        cv::line(all, cv::Point(kTileW, 0), cv::Point(kTileW, kHeight), cv::Scalar(70), 2, cv::LINE_AA);
        return all;
    }();
    return mould;
}

void DrawDefect(cv::Mat& m, Defect d, int cavity, cv::RNG& rng)
{
    const cv::Point c = CavityCentre(cavity);
    switch (d) {
    case Defect::PartLeft:
        cv::ellipse(m, c, cv::Size(kPocket.width - 8, kPocket.height - 8), 0, 0, 360,
                    cv::Scalar(rng.uniform(150, 190)), cv::FILLED, cv::LINE_AA);
        break;
    case Defect::MetalSheet: {
        const double a = rng.uniform(0.0, CV_PI);
        const int length = rng.uniform(30, 81);
        const cv::Point2d dir(std::cos(a), std::sin(a));
        const cv::Point from = c + cv::Point(int(-dir.x * length / 2), int(-dir.y * length / 2 * 0.6));
        const cv::Point to = c + cv::Point(int(dir.x * length / 2), int(dir.y * length / 2 * 0.6));
        cv::line(m, from, to, cv::Scalar(rng.uniform(225, 245)), rng.uniform(2, 4), cv::LINE_AA);
        break;
    }
    case Defect::PinNotBack:
        cv::circle(m, c + kPinOffset, kPinRadius - 2, cv::Scalar(rng.uniform(190, 225)), cv::FILLED, cv::LINE_AA);
        break;
    case Defect::Chip: {
        const int side = rng.uniform(2, 5);
        // Anywhere on the cavity, its rim or the face around it.
        const cv::Rect region = CavityRegion(cavity);
        const cv::Point at(rng.uniform(region.x + 8, region.x + region.width - 8 - side),
                           rng.uniform(region.y + 8, region.y + region.height - 8 - side));
        const cv::Rect chip(at, cv::Size(side, side));
        // Darker than the brightest, or brighter than the darkest, pixel it covers by
        // its contrast: a chip across an edge still stands out from both sides.
        double darkest = 0, brightest = 0;
        cv::minMaxLoc(m(chip), &darkest, &brightest);
        const int contrast = rng.uniform(25, 61);
        const double value = cv::mean(m(chip))[0] > 128 ? darkest - contrast : brightest + contrast;
        m(chip).setTo(std::clamp(value, 0.0, 255.0));
        break;
    }
    case Defect::Flash: {
        // Thin plastic run out over the parting face from the rim, 3..6 px beyond it.
        const double from = rng.uniform(0.0, 360.0);
        const double span = rng.uniform(20.0, 40.0);
        const int beyond = rng.uniform(3, 7);
        const cv::Scalar plastic(rng.uniform(175, 200));
        for (int r = 8; r <= 7 + beyond; ++r)
            cv::ellipse(m, c, kPocket + cv::Size(r, r), 0, from, from + span, plastic, 2, cv::LINE_AA);
        break;
    }
    case Defect::None:
        break;
    }
}

// One cycle of the mould as the camera sees it.
cv::Mat Capture(Defect d, int cavity, cv::RNG& rng)
{
    cv::Mat m = Mould().clone();
    // Glints show in some cycles, a pixel or so off their place.
    for (int k = 0; k < kCavities; ++k)
        for (const cv::Point& g : kGlints)
            if (rng.uniform(0.0, 1.0) < 0.35) {
                const cv::Point at = CavityCentre(k) + g + cv::Point(rng.uniform(-1, 2), rng.uniform(-1, 2));
                cv::circle(m, at, rng.uniform(1, 3), cv::Scalar(250), cv::FILLED, cv::LINE_AA);
            }
    const cv::Mat plain = d == Defect::Chip ? m.clone() : cv::Mat();
    if (d != Defect::None)
        DrawDefect(m, d, cavity, rng);

    // Shake, then light (aged LEDs, bay-door gradient), then sensor noise.
    const cv::Point2d centre(kWidth / 2.0, kHeight / 2.0);
    cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(float(centre.x), float(centre.y)), rng.uniform(-1.0, 1.0), 1.0);
    r.at<double>(0, 2) += rng.uniform(-6.0, 6.0);
    r.at<double>(1, 2) += rng.uniform(-6.0, 6.0);
    cv::Mat shaken;
    cv::warpAffine(m, shaken, r, m.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
    cv::Mat f;
    shaken.convertTo(f, CV_32F);
    // A chip's contrast is what the camera sees: the light below does not scale it.
    cv::Mat chip;
    if (d == Defect::Chip) {
        cv::Mat clean;
        cv::warpAffine(plain, clean, r, m.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        clean.convertTo(clean, CV_32F);
        chip = f - clean;
        f = clean;
    }
    const double gain = rng.uniform(0.7, 1.0);
    const double falloff = rng.uniform(0.0, 0.15);
    const bool fromLeft = rng.uniform(0, 2) == 0;
    cv::Mat light(1, kWidth, CV_32F);
    for (int x = 0; x < kWidth; ++x) {
        const double along = fromLeft ? double(x) / kWidth : 1.0 - double(x) / kWidth;
        light.at<float>(0, x) = float(gain * (1.0 - falloff * along));
    }
    f = f.mul(cv::repeat(light, kHeight, 1));
    if (!chip.empty())
        f += chip;
    cv::Mat noise(f.size(), CV_32F);
    rng.fill(noise, cv::RNG::NORMAL, 0, rng.uniform(2.0, 5.0));
    f += noise;
    cv::Mat out;
    f.convertTo(out, CV_8U);
    return out;
}

}  // namespace

const char* DefectName(Defect d)
{
    switch (d) {
    case Defect::None: return "good";
    case Defect::PartLeft: return "part left";
    case Defect::MetalSheet: return "metal sheet";
    case Defect::PinNotBack: return "pin not back";
    case Defect::Chip: return "chip";
    case Defect::Flash: return "flash";
    }
    return "?";
}

cv::Rect CavityRegion(int cavity)
{
    const cv::Point c = CavityCentre(cavity);
    return cv::Rect(c.x - 80, c.y - 60, 160, 120);
}

cv::Mat Template(unsigned seed, int t)
{
    cv::RNG rng(uint64_t(seed) * 7919u + 1000u + unsigned(t));
    return Capture(Defect::None, -1, rng);
}

Frame MakeFrame(unsigned seed, int i, int goodCount, int perClass)
{
    cv::RNG rng(uint64_t(seed) * 104729u + unsigned(i));
    Frame f;
    if (i >= goodCount) {
        const int k = i - goodCount;
        f.defect = Defect(1 + std::clamp(k / std::max(1, perClass), 0, kDefectClasses - 1));
        f.cavity = k % kCavities;
    }
    f.image = Capture(f.defect, f.cavity, rng);
    return f;
}

}  // namespace ShopFloor
