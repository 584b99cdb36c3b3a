#pragma once

#include <QString>
#include <QStringList>

// The folders of the detection cycle, one place for their patterns. Camera and stage
// are counted from 1 in every name. The stored patterns carry doubled separators
// ("%1//camera%2//detect%3//NG"); a doubled separator names the same folder, so the
// names are given here with single ones and every user compares them alike.
namespace CyclePaths {

// Result images of one camera and stage: kind 0 NG, 1 OK.
// "./alarmimage/camera<c>/detect<s>/NG" (or "/OK").
QString FailDir(int camera, int stage, int kind);
// Templates of one camera and stage: "./cammer<c><s>".
QString TemplateDir(int camera, int stage);
// Raw frames of one camera and stage: "./originalimage/cammer<c><s>".
QString OriginalDir(int camera, int stage);

// Creates a folder with all its parents when missing; false when it is still not there.
bool MakeDir(const QString& dir);

// The running number of the next result image: one more than the largest number that
// begins the last "*.jpg" name (in name order) of any folder; 1 when there is none. A
// name is "<number>_<time>.jpg".
qint64 NextImageNo(const QStringList& dirs);

}  // namespace CyclePaths
