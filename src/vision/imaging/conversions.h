#pragma once

#include <opencv2/core/mat.hpp>

// Pixel conversions between the camera formats and what the vision and the views use.
// Colour frames are Qt's RGB32 layout: four bytes per pixel in memory order blue,
// green, red, alpha (alpha 255). Camera colour input is RGB24 in memory order red,
// green, blue. The argument order is the callers' (note Gray2RGBA against the rest).
//
// src must be h rows by w columns of the stated type; dst is made h x w of its type
// with cv::Mat::create, so a header laid over a caller's buffer of the right size and
// type is written in place. All return false (dst untouched) on a wrong src.

// RGB24 -> RGB32.
bool RGB2RGBA(cv::Mat& dst, const cv::Mat& src, int w, int h);
// RGB32 -> grey, one byte per pixel (0.299 R + 0.587 G + 0.114 B).
bool RGBA2Gray(cv::Mat& dst, const cv::Mat& src, int w, int h);
// RGB32 -> hue, one byte per pixel: the colour circle mapped onto 0..255 (red 0,
// green 85, blue 170); grey pixels have hue 0.
bool RGBA2Hue(cv::Mat& dst, const cv::Mat& src, int w, int h);
// Grey -> RGB32 (blue = green = red = grey, alpha 255).
bool Gray2RGBA(const cv::Mat& src, cv::Mat& dst, int w, int h);
