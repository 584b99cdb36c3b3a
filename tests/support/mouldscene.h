#pragma once

#include <opencv2/core.hpp>

// Synthetic pictures of an open mould for the vision tests and benchmarks: a machined
// steel surface (smooth grey texture with a lighting gradient), cavities, ejector pins,
// edges and lettering-like marks. Deterministic for a seed.
cv::Mat MouldScene(cv::Size size, unsigned seed);

// The scene as a camera would see it in another cycle: content turned by angle degrees
// (counter-clockwise on screen) about centre, then moved by shift; lighting gain and
// offset; Gaussian sensor noise of noiseSigma grey levels.
cv::Mat SceneVariant(const cv::Mat& scene, cv::Point2d shift, double angle, cv::Point2d centre, double gain,
                     double offset, double noiseSigma, unsigned seed);
