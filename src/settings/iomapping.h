#pragma once

#include <QString>
#include <QStringList>

class WizardPara;

// The multi-detection I/O mapping as the operator edits it: the number of detections
// n, eight trigger rows (each with its start input and cut mode) and a grid of ticks,
// row r box j meaning "detection j is started by row r". The grid keeps a staircase:
// every detection is ticked in at most one row, and a row's detections all come after
// those of every row above it; the rows' inputs never decrease downwards.
//
// The mapping screen shows this model box for box; every operator action is one call
// here. A box that gets unticked because it was disabled counts as a click, exactly as
// the screen's check boxes report it.
class IOMapping {
public:
    static constexpr int kRows = 8;
    static constexpr int kCutModes = 6;

    // From the record in force; stored values outside their ranges are taken as none
    // (output_detect), input position 0 (custom_input) and cut mode 0, name orders
    // outside their tables as 0.
    void Init(const WizardPara& inForce);

    // Operator actions.
    void ChangeDetectNum(int n);
    void Click(int row, int box, bool tick);
    void ChangeInput(int row, int item);
    void ChangeCutMode(int row, int mode);
    void Reset();
    void SetNotSequential(bool on) { notSequential = on; }

    // Rebuilds the ticks from the assignments (after every change of n).
    void ResetOutput();

    // Writes the mapping into the edit copy; false (nothing written) while the last
    // detection has no row.
    bool Accept(WizardPara& edit) const;

    int DetectNum() const { return n; }
    int OutputDetect(int detection) const { return outputDetect[detection]; }
    int InputPosition(int row) const { return inputPos[row]; }
    int FirstOffered(int row) const { return firstOffered[row]; }
    int CutMode(int row) const { return cutMode[row]; }
    bool NotSequential() const { return notSequential; }
    bool Ticked(int row, int box) const { return ticked[row][box]; }
    bool Enabled(int row, int box) const { return enabled[row][box]; }
    // The input positions a row offers (first offered .. n - 1).
    int OfferedInputs(int row) const;
    // Texts in language lan: a row's input items, and the caption of box j (the name of
    // the output detection j switches: position j + 1, the last detection position 0).
    QStringList InputItems(int row, int lan) const;
    QString BoxCaption(int box, int lan) const;

    int inputNameOrder[8] = {};
    int outputNameOrder[8] = {};

private:
    void SetIONum(int row, int start);
    void UpdateTriginCombo(int row, int position);
    void Cascade(int row, int position);
    void SetChecked(int row, int box, bool tick, bool blocked = false);
    void SetEnabled(int row, int box, bool enable);
    void Staircase(int row, int box, bool tick);

    int n = 8;
    int outputDetect[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int cutMode[8] = {};
    int inputPos[8] = {};
    int firstOffered[8] = {};
    bool ticked[8][8] = {};
    bool enabled[8][8] = {};
    bool notSequential = false;
};
