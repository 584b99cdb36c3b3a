#pragma once

#include <opencv2/core/mat.hpp>

// Morphological opening (erosion, then dilation, one iteration, anchor at the centre)
// of a 0/255 image with an elliptical k x k element, as judging filters what a region
// found.
//
// The element's side comes from the operator's region parameters and can be anything
// up to millions. Its cost and memory stay bounded by the image: an element that
// reaches across the whole image from every pixel gives the same result as any larger
// one (all of the image survives when all of it is set, nothing otherwise), so larger
// sides are cut down to that; large elements are applied row by row of the element on
// running counts, in time proportional to the element's height, not its area.
void OpenBinary(const cv::Mat& in, cv::Mat& out, int k);
