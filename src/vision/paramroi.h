#pragma once

#include <QList>

// One judged region's result as the plant link reports it after a cycle; the field
// names are the keys of the link's message.
struct param_roi {
    int camera_id = 0;         // camera slot, from 0
    int detect_id = 0;         // stage, from 0
    int roi_id = 0;            // region, from 0
    int algorithm_type = 0;    // region function 0..9
    int algorithm_result = 0;  // measured value
    int algorithm_premin = 0;  // lower limit judged against
    int algorithm_premax = 0;  // upper limit judged against (-1 for Similarity)
    int is_alarm = 0;          // 0 when the region is NG, else the camera's running OK flag
};

bool operator==(const param_roi& a, const param_roi& b);

// Region results of the cycle being reported: appended by the judging of every camera
// and stage, sent and emptied by the main window. GUI thread only.
extern QList<param_roi> g_listParamROI;
