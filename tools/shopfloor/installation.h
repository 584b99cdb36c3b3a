#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "shopfloorset.h"

// The shop-floor set written as an installation's working directory: PARAM.db (from the
// laid-out installation) with camera 0's stage 0 watching the four cavities through
// Defect regions, the stage's templates, and the frames with what each one holds.
namespace ShopFloor {

struct Setting {
    int filter = 1;        // P0: the opening's side
    int sensitivity = 20;  // P1
    int area = 0;          // P2: NG above this many pixels
    int search = 20;       // location_adge
    int turn = 2;          // rotate_angle
};

struct Truth {
    QString path;
    Defect defect = Defect::None;
    int cavity = -1;
};

// Writes the settings and the four regions of one setting into dir's PARAM.db.
bool WriteSetting(const QString& dir, const Setting& s, QString* error);
// Makes dir an installation with the set's templates and frames; the frames and what
// they hold come back in truth.
bool WriteSet(const QString& dir, unsigned seed, int goodCount, int perClass, std::vector<Truth>* truth,
              QString* error);

}  // namespace ShopFloor
