#pragma once

#include <functional>
#include <vector>

#include <QSqlDatabase>
#include <QStringList>
#include <opencv2/core/mat.hpp>

class CammerRecong;
class CammerSingleton;
class WizardPara;

// The operation-record lines that tell what the region screen changed in one camera's
// regions: per stage and region index, an added, a deleted or a changed region (a
// changed one only when a parameter changed or the shape moved; a new function alone
// writes no line). rebuild is set when the camera's locating models must be rebuilt:
// a region added or moved, or one that is or was a Position region.
QStringList RegionChangeLines(const CammerSingleton& before, const CammerSingleton& after, int camera, int stages,
                              int systemFunction, bool* rebuild);

// One camera as the save sees it: its two region records, their masks and its engine.
struct RegionSaveCamera {
    int slot = 0;
    CammerSingleton* active = nullptr;
    CammerSingleton* edit = nullptr;
    cv::Mat (*roi_mask)[50] = nullptr;
    cv::Mat (*edit_mask)[50] = nullptr;
    CammerRecong* engine = nullptr;
};

// Makes the region screen's edits active (the region screen's SlotSaveData without its
// screen). When a camera's editing record differs from its active one, the operator is
// asked once; on yes every changed camera's editing record becomes active and all of
// them are stored in one transaction of the settings database. The save is whole or
// not at all: when any row cannot be written the transaction is rolled back, the active
// records and masks are put back, no record line and no plant-link notice goes out, and
// the operator is told. Cameras whose templates or regions changed are retrained.
class RegionSaver {
public:
    struct Hooks {
        std::function<bool(int entry)> ask;                 // yes/no box with a catalogue entry
        std::function<void(const QString& text)> record;    // operation-record line
        std::function<void(const QString& text)> warn;      // message box
    };

    enum class Outcome { Unchanged, Declined, Saved, Failed };

    Outcome SaveData(QSqlDatabase db, std::vector<RegionSaveCamera>& cameras, const WizardPara& para,
                     const Hooks& hooks);

    // Per camera slot: templates or regions changed, retrain at the next save.
    bool temp_changed[8] = {};
};
