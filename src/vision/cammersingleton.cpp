/*
 * Moves one camera's region record between memory and its database table, and compares whole
 * records. The overloads without a database argument pass on the settings connection; the others
 * leave the row work to RegionTable, log what went wrong and raise the operator notices through
 * RegionRecordSeams. A successful save also announces the stages, which a load does not.
 */
#include "vision/cammersingleton.h"

#include "core/catalogue.h"
#include "vision/regionrecordseams.h"
#include "vision/regiontable.h"

#include <algorithm>

#include <glog/logging.h>

namespace {

// "dbIn": the main window's connection to PARAM.db.
QSqlDatabase SettingsDatabase()
{
    // The false asks for the connection as it stands: this lookup does not try to open a closed
    // database.
    return QSqlDatabase::database(QStringLiteral("dbIn"), false);
}

template <typename T, int N>
bool SameArray(const T (&a)[N], const T (&b)[N])
{
    return std::equal(a, a + N, b);
}

template <typename T, int S, int N>
bool SameTable(const T (&a)[S][N], const T (&b)[S][N])
{
    for (int s = 0; s < S; ++s) {
        if (!SameArray(a[s], b[s]))
            return false;
    }
    return true;
}

}  // namespace

CammerSingleton::CammerSingleton(int camera) : camera_index(camera) {}

bool CammerSingleton::LoadDatafromFile(cv::Mat (*roi_mask)[kMaxRoi])
{
    return LoadDatafromFile(SettingsDatabase(), roi_mask);
}

bool CammerSingleton::LoadDatafromFile(QSqlDatabase db, cv::Mat (*roi_mask)[kMaxRoi])
{
    RegionTable::LoadReport report;
    // The report is read whatever the result: a created table is logged and damaged stages bring
    // their notices even when ok is false, and neither changes the value returned.
    const bool ok = RegionTable::Load(*this, db, roi_mask, &report);
    if (report.table_created)
        LOG(WARNING) << "region table " << RegionTable::TableName(camera_index).toStdString()
                     << " was missing and has been created";
    if (!ok)
        LOG(ERROR) << "loading the regions of camera " << camera_index << ": " << report.error.toStdString();
    // One notice per damaged stage: "Camera parameter file error!"
    for (int i = 0; i < report.bad_stages.size(); ++i)
        RegionRecordSeams::Warn(LanStr(0));
    return ok;
}

bool CammerSingleton::SaveDatatoFile()
{
    return SaveDatatoFile(SettingsDatabase());
}

bool CammerSingleton::SaveDatatoFile(QSqlDatabase db)
{
    QString error;
    if (!RegionTable::Save(*this, db, &error)) {
        LOG(ERROR) << "saving the regions of camera " << camera_index << " failed, nothing written: "
                   << error.toStdString();
        RegionRecordSeams::Warn(LanStr(0));
        return false;
    }
    // Told only once the rows are stored, so the plant never hears of regions that
    // a failed save did not keep.
    for (int s = 0; s < kStages; ++s)
        RegionRecordSeams::AnnounceStage(camera_index, s);
    return true;
}

bool CammerSingleton::operator==(const CammerSingleton& o) const
{
    // The camera number and the NG counters take part too, so two cameras with identical regions
    // compare unequal, and so does a copy taken before a counter moved.
    return camera_index == o.camera_index && SameArray(roi_count, o.roi_count) && SameTable(min_size, o.min_size)
        && SameTable(sensibility, o.sensibility) && SameTable(max_area, o.max_area)
        && SameTable(algorithm, o.algorithm) && SameTable(rect_shape, o.rect_shape)
        && SameTable(circle_shape, o.circle_shape) && SameTable(polygon_shape, o.polygon_shape)
        && SameTable(roi_type, o.roi_type) && SameArray(output_point, o.output_point)
        && SameTable(cavity_check, o.cavity_check) && SameTable(roi_ng_count, o.roi_ng_count);
}
