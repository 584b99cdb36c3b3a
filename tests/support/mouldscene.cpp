/*
 * Paints a grey picture in layers and derives altered views of it. MouldScene sums the surface in
 * floats, turns it to 8 bits and draws the shapes on top, later ones covering earlier ones. One
 * random stream feeds the whole picture, so an added draw changes what comes after it.
 * SceneVariant applies geometry, then lighting, then noise, and leaves its input alone.
 */
#include "support/mouldscene.h"

#include <opencv2/imgproc.hpp>

cv::Mat MouldScene(cv::Size size, unsigned seed)
{
    cv::RNG rng(seed);
    // Machined surface: blurred noise at two scales over a lighting gradient.
    cv::Mat coarse(size, CV_32F), fine(size, CV_32F);
    rng.fill(coarse, cv::RNG::NORMAL, 0, 1);
    rng.fill(fine, cv::RNG::NORMAL, 0, 1);
    cv::GaussianBlur(coarse, coarse, cv::Size(), 6);
    cv::GaussianBlur(fine, fine, cv::Size(), 1.2);
    // Blurring shrinks the spread of the noise, so each layer is stretched back to a fixed range.
    cv::normalize(coarse, coarse, -35, 35, cv::NORM_MINMAX);
    cv::normalize(fine, fine, -20, 20, cv::NORM_MINMAX);
    cv::Mat surface(size, CV_32F);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            surface.at<float>(y, x) = 110.0f + 40.0f * x / size.width + 20.0f * y / size.height;
    // The gradient runs from 110 to just under 170 and the layers add at most 55 either way, so
    // the sum stays within 55 to 225 and nothing clips at 8 bits.
    surface += coarse + fine;
    cv::Mat scene;
    surface.convertTo(scene, CV_8U);

    // Cavities (dark pockets with a bright rim), ejector pins (bright discs with a dark
    // gap), parting-line edges and small marks.
    const int area = size.width * size.height;
    // Counts grow with the area in whole steps: 640 x 480 gives 307200 / 60000 + 2 = 7 cavities.
    // The margin of 40 needs sides of more than 80 pixels.
    for (int i = 0; i < area / 60000 + 2; ++i) {
        const cv::Point c(rng.uniform(40, size.width - 40), rng.uniform(40, size.height - 40));
        const cv::Size half(rng.uniform(15, 40), rng.uniform(12, 30));
        cv::ellipse(scene, c, half, rng.uniform(0, 180), 0, 360, cv::Scalar(215), 3, cv::LINE_AA);
        cv::ellipse(scene, c, half - cv::Size(3, 3), 0, 0, 360, cv::Scalar(rng.uniform(45, 70)), cv::FILLED,
                    cv::LINE_AA);
    }
    for (int i = 0; i < area / 25000 + 3; ++i) {
        const cv::Point c(rng.uniform(20, size.width - 20), rng.uniform(20, size.height - 20));
        const int r = rng.uniform(5, 11);
        cv::circle(scene, c, r + 2, cv::Scalar(40), cv::FILLED, cv::LINE_AA);
        cv::circle(scene, c, r, cv::Scalar(rng.uniform(190, 230)), cv::FILLED, cv::LINE_AA);
    }
    for (int i = 0; i < area / 80000 + 2; ++i) {
        const cv::Point a(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Point b(rng.uniform(0, size.width), rng.uniform(0, size.height));
        cv::line(scene, a, b, cv::Scalar(rng.uniform(60, 90)), rng.uniform(2, 5), cv::LINE_AA);
    }
    for (int i = 0; i < area / 40000 + 2; ++i) {
        // The point is the text's lower left corner, hence the wide margin on the right and the
        // larger one at the top.
        const cv::Point o(rng.uniform(10, size.width - 60), rng.uniform(20, size.height - 10));
        cv::putText(scene, "A7", o, cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(rng.uniform(150, 200)), 1,
                    cv::LINE_AA);
    }
    return scene;
}

cv::Mat SceneVariant(const cv::Mat& scene, cv::Point2d shift, double angle, cv::Point2d centre, double gain,
                     double offset, double noiseSigma, unsigned seed)
{
    cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(centre.x), float(centre.y)), angle, 1.0);
    // Added to the last column, the shift acts after the turn: the point at centre lands on centre
    // + shift.
    m.at<double>(0, 2) += shift.x;
    m.at<double>(1, 2) += shift.y;
    cv::Mat moved;
    // Mirrored content fills the borders that the move uncovers, so no black edges appear.
    cv::warpAffine(scene, moved, m, scene.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
    cv::Mat f;
    // Floats put off clipping until the noise is in: 220 with gain 1.2 and offset 10 is 274, and
    // noise of -20 makes it 254, not 235.
    moved.convertTo(f, CV_32F, gain, offset);
    if (noiseSigma > 0) {
        cv::Mat noise(scene.size(), CV_32F);
        cv::RNG rng(seed);
        rng.fill(noise, cv::RNG::NORMAL, 0, noiseSigma);
        f += noise;
    }
    cv::Mat out;
    f.convertTo(out, CV_8U);
    return out;
}
