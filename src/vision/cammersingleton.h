#pragma once

#include "vision/imaging/circle.h"
#include "vision/imaging/clustomrect.h"
#include "vision/imaging/repolygon.h"

#include <QSqlDatabase>
#include <QString>
#include <opencv2/core/mat.hpp>

// Every detection region of one camera: per stage up to 50 regions, each with its
// shape, function, three parameters and output point, plus per stage 16 cavity check
// flags and the consecutive-NG counters. A plain value: the region screen copies
// whole records and compares them with ==.
//
// Stored as the rows of the table "cammer<camera_index>" of PARAM.db (regiontable.h
// holds the row formats and the load and save rules).
class CammerSingleton {
public:
    static constexpr int kStages = 8;
    static constexpr int kMaxRoi = 50;
    static constexpr int kCavities = 16;

    // roi_type values.
    static constexpr int kRect = 1;
    static constexpr int kPolygon = 2;
    static constexpr int kCircle = 4;

    explicit CammerSingleton(int camera);

    // Fills the record from its table on the settings connection ("dbIn") and stores
    // each region's mask in roi_mask (the camera slot's masks; nullptr: none). A stage
    // whose stored count is out of range is shown to the operator and left empty.
    // False when the database could not be read or the rows it lacked not be added.
    bool LoadDatafromFile(cv::Mat (*roi_mask)[kMaxRoi]);
    bool LoadDatafromFile(QSqlDatabase db, cv::Mat (*roi_mask)[kMaxRoi]);

    // Writes the whole record to its table and announces every stage on the plant link.
    // All or nothing: on failure the table keeps its previous rows, the operator is told
    // and the result is false.
    bool SaveDatatoFile();
    bool SaveDatatoFile(QSqlDatabase db);

    // Every field, stale entries and unused shapes included.
    bool operator==(const CammerSingleton& other) const;
    bool operator!=(const CammerSingleton& other) const { return !(*this == other); }

    int camera_index = 0;
    int roi_count[kStages] = {};
    int min_size[kStages][kMaxRoi] = {};     // P0
    int sensibility[kStages][kMaxRoi] = {};  // P1
    int max_area[kStages][kMaxRoi] = {};     // P2
    int algorithm[kStages][kMaxRoi] = {};    // region function 0..9
    ClustomRect rect_shape[kStages][kMaxRoi];
    Circle circle_shape[kStages][kMaxRoi];
    RePolygon polygon_shape[kStages][kMaxRoi];
    int roi_type[kStages][kMaxRoi] = {};
    int output_point[kMaxRoi] = {};          // 0..3 ("N1".."N4"), shared by all stages
    int cavity_check[kStages][kCavities] = {};  // 0 unchecked, 2 checked
    int roi_ng_count[kStages][kMaxRoi] = {};
};
