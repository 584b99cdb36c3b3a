/*
 * Defines the shared list of region results and an equality that holds only when all eight fields
 * of two results match.
 */
#include "vision/paramroi.h"

QList<param_roi> g_listParamROI;

bool operator==(const param_roi& a, const param_roi& b)
{
    return a.camera_id == b.camera_id && a.detect_id == b.detect_id && a.roi_id == b.roi_id &&
           a.algorithm_type == b.algorithm_type && a.algorithm_result == b.algorithm_result &&
           a.algorithm_premin == b.algorithm_premin && a.algorithm_premax == b.algorithm_premax &&
           a.is_alarm == b.is_alarm;
}
