#pragma once

// The statistics screen's and workbook's own texts: simplified Chinese in every
// language, beside the catalogue entries they use. UTF-8.

namespace StatisticsText {

constexpr char kAllCameras[] = "所有相机";
constexpr char kCameraTab[] = "%1号相机 ";  // %1: the camera counted from 1
constexpr char kAllStages[] = "所有检测";
constexpr char kNgRate[] = "NG率";

// Chart legend.
constexpr char kOkLegend[] = "产出次数";
constexpr char kNgLegend[] = "异常次数";

// Workbook: the first cell of the header row, the tails of a day's two rows, sheet names.
constexpr char kDateHead[] = "日期";
constexpr char kOkRowTail[] = "-ok";
constexpr char kNgRowTail[] = "-ng";
constexpr char kSheetName[] = "Camera%1";  // %1: the camera counted from 0

}  // namespace StatisticsText
