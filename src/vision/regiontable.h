#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <opencv2/core/mat.hpp>

class CammerSingleton;

// The rows of a camera's region table "cammer<camera>" (two text columns, name and
// value; numbers in decimal, one blank apart):
//   "detect<s>"         roi_count, then the 16 cavity flags (no trailing blank)
//   "detect<s>NGCount"  the 50 NG counters, each followed by a blank
//   "ROI<s>-<i>"        P0 P1 P2 function type output, each followed by a blank, then
//                       the shape: rectangle "0 x1 y1 x2 y2"; circle "0 cx cy r" with
//                       r = inner radius * 65536 + outer radius; polygon "n " and
//                       "x y " per point; nothing for any other type.
// The "0" of rectangles and circles stands where a polygon has its point count.
// Stages and regions are numbered from 0.
namespace RegionTable {

QString TableName(int camera);
QString DetectRowName(int stage);
QString NgCountRowName(int stage);
QString RoiRowName(int stage, int roi);

QString DetectRowValue(const CammerSingleton& record, int stage);
QString NgCountRowValue(const CammerSingleton& record, int stage);
QString RoiRowValue(const CammerSingleton& record, int stage, int roi);

struct LoadReport {
    QList<int> bad_stages;      // stored count outside 0..50: the stage was left empty
    int rows_added = 0;         // missing "detect" and "NGCount" rows written as '0'
    bool table_created = false; // the table was missing and has been made
    QString error;              // the first statement that failed; empty when none did
};

// Fills record from its table. Missing stage rows are added, a missing table is
// created; shapes are clamped to the view and their masks stored in roiMask (nullptr:
// none). False (with report->error) when the table could not be read or the rows it
// lacked could not be written; the record then holds what could be read.
bool Load(CammerSingleton& record, QSqlDatabase db, cv::Mat (*roiMask)[50], LoadReport* report);

// Writes every stage of record, removing the region rows above each stage's count.
// Runs inside a savepoint of its own, so it nests in a transaction the caller holds
// and otherwise commits by itself; any failed statement rolls all of it back and
// the result is false with the reason in *error.
bool Save(const CammerSingleton& record, QSqlDatabase db, QString* error);

}  // namespace RegionTable
