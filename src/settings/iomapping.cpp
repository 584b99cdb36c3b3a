/*
 * Keeps the trigger rows and the tick grid consistent through every operator action. A changed
 * count or input runs down the rows, so that each starts at the input of the row above. A click
 * goes through SetChecked to Staircase, which enables or disables boxes in the other rows and may
 * untick them in turn. outputDetect holds the lasting assignments; ResetOutput rebuilds the ticks
 * from it, and Accept copies it to the record.
 */
#include "settings/iomapping.h"

#include "core/modesetup.h"
#include "core/wizardpara.h"

#include <algorithm>

namespace {

int InRange(int value, int lo, int hi, int otherwise)
{
    return value >= lo && value <= hi ? value : otherwise;
}

QString Name(const char* const table[][3], int rows, int row, int lan)
{
    if (row < 0 || row >= rows || lan < 0 || lan > 2)
        return QString();
    return QString::fromUtf8(table[row][lan]);
}

}  // namespace

void IOMapping::Init(const WizardPara& p)
{
    for (int i = 0; i < kRows; ++i) {
        inputNameOrder[i] = InRange(p.input_name_order[i], 0, 15, 0);
        outputNameOrder[i] = InRange(p.output_name_order[i], 0, 13, 0);
        outputDetect[i] = InRange(p.output_detect[i], -1, kRows - 1, -1);
        cutMode[i] = InRange(p.custom_cut_mode[i], 0, kCutModes - 1, 0);
        inputPos[i] = InRange(p.custom_input[i], 0, kRows - 1, 0);
        for (int j = 0; j < kRows; ++j)
            enabled[i][j] = true;
    }
    // The stored flag has the opposite sense; Accept turns it back.
    notSequential = p.detect_out_of_order == 0;
    // Comes last because it settles the inputs and ticks from the arrays filled above. A stored
    // count of 1 becomes 2, passed on as index 0.
    ChangeDetectNum(std::clamp(p.custom_detect_num, 2, 8) - 2);
}

// Takes the index in the list of counts, not the count: index 3 means five detections. Rows go top
// down because each needs the settled input of the one above.
void IOMapping::ChangeDetectNum(int index)
{
    n = std::clamp(index + 2, 2, 8);
    for (int r = 0; r < n; ++r)
        SetIONum(r, r == 0 ? 0 : inputPos[r - 1]);
    ResetOutput();
}

// With n = 4, inputs 2, 6, 1 become 2, 3, 3: the second is cut to n - 1, the third raised to its
// start.
void IOMapping::SetIONum(int row, int start)
{
    if (start < n) {
        firstOffered[row] = start;
        if (inputPos[row] >= n)
            inputPos[row] = n - 1;
        // The offer starts at the row above: a row never lies before it.
        inputPos[row] = std::max(inputPos[row], start);
    } else {
        firstOffered[row] = inputPos[row] = n - 1;
    }
}

int IOMapping::OfferedInputs(int row) const
{
    // A row beyond n can keep an old start above n, which would give a negative number.
    return std::max(n - firstOffered[row], 0);
}

void IOMapping::ChangeInput(int row, int item)
{
    if (row < 0 || row >= kRows || item < 0 || item >= OfferedInputs(row))
        return;
    inputPos[row] = firstOffered[row] + item;
    Cascade(row, inputPos[row]);
}

void IOMapping::Cascade(int row, int position)
{
    if (row < kRows - 1)
        UpdateTriginCombo(row + 1, position);
}

// Recurses with Cascade down to the last row. If row 0 moves to 3 above rows at 1 and 5, the first
// is pulled to 3, the second stays at 5, and both now offer from 3.
void IOMapping::UpdateTriginCombo(int row, int position)
{
    const int rel = inputPos[row] - position;
    firstOffered[row] = position;
    if (rel < 0)
        inputPos[row] = position;
    Cascade(row, inputPos[row]);
}

void IOMapping::ChangeCutMode(int row, int mode)
{
    if (row >= 0 && row < kRows && mode >= 0 && mode < kCutModes)
        cutMode[row] = mode;
}

void IOMapping::SetChecked(int row, int box, bool tick, bool blocked)
{
    // Ends the recursion through Staircase and SetEnabled: a box already in the wanted state
    // changes nothing more.
    if (ticked[row][box] == tick)
        return;
    ticked[row][box] = tick;
    // A blocked change touches the tick alone and leaves outputDetect and the other rows as they
    // are.
    if (blocked)
        return;
    outputDetect[box] = tick ? row : -1;
    Staircase(row, box, tick);
}

void IOMapping::SetEnabled(int row, int box, bool enable)
{
    // Unticking first also clears the assignment, so a disabled box keeps no detection.
    if (!enable)
        SetChecked(row, box, false);
    enabled[row][box] = enable;
}

void IOMapping::Click(int row, int box, bool tick)
{
    if (row < 0 || row >= n || box < 0 || box >= n || (tick && !enabled[row][box]))
        return;
    SetChecked(row, box, tick);
}

void IOMapping::Staircase(int row, int box, bool tick)
{
    // With n = 4, a tick in row 1 box 2 disables boxes 2 and 3 of row 0 and boxes 0 to 2 of rows 2
    // and 3.
    for (int k = 0; k < n; ++k) {
        if (k == row)
            continue;
        const int from = k < row ? box : 0;
        const int to = k < row ? n - 1 : box;
        for (int b = from; b <= to; ++b)
            SetEnabled(k, b, !tick);
    }
    if (tick)
        return;
    // What the other ticks keep out of reach stays disabled.
    for (int i = 0; i < n; ++i) {
        for (int m = 0; m < n; ++m) {
            if (!ticked[i][m])
                continue;
            for (int k = 0; k < n; ++k) {
                if (k < i) {
                    for (int b = m; b < n; ++b)
                        SetEnabled(k, b, false);
                } else if (k > i) {
                    for (int b = 0; b <= m; ++b)
                        SetEnabled(k, b, false);
                }
            }
        }
    }
}

void IOMapping::ResetOutput()
{
    for (int r = 0; r < kRows; ++r) {
        for (int j = 0; j < kRows; ++j) {
            enabled[r][j] = true;
            // Inside the grid the ticks are cleared blocked, so outputDetect survives for the
            // rebuild at the end.
            const bool grid = r < n && j < n;
            SetChecked(r, j, false, grid);
        }
    }
    // A detection at or beyond n, or in a row at or beyond it, loses its row.
    for (int j = 0; j < kRows; ++j) {
        if (outputDetect[j] != -1 && (j >= n || outputDetect[j] >= n))
            outputDetect[j] = -1;
    }
    // Lower detections win: with detections 0, 1, 2 stored for rows 0, 2, 1, ticking row 2 box 1
    // disables row 1 box 2, and detection 2 loses its row.
    for (int j = 0; j < kRows; ++j) {
        const int r = outputDetect[j];
        if (r != -1 && enabled[r][j])
            SetChecked(r, j, true);
        else if (r != -1)
            outputDetect[j] = -1;  // a stored staircase that does not hold
    }
}

// Clears the assignments only; count, inputs and cut modes stay.
void IOMapping::Reset()
{
    for (int r = 0; r < kRows; ++r) {
        for (int j = 0; j < kRows; ++j) {
            enabled[r][j] = true;
            SetChecked(r, j, false);
        }
    }
    for (int j = 0; j < kRows; ++j)
        outputDetect[j] = -1;
}

bool IOMapping::Accept(WizardPara& edit) const
{
    // The other detections may stay without a row; they are stored as -1.
    if (outputDetect[n - 1] == -1)
        return false;
    edit.custom_detect_num = n;
    for (int r = 0; r < kRows; ++r) {
        edit.custom_input[r] = inputPos[r];
        edit.output_detect[r] = outputDetect[r];
        edit.custom_cut_mode[r] = cutMode[r];
    }
    edit.detect_out_of_order = notSequential ? 0 : 1;
    return true;
}

QStringList IOMapping::InputItems(int row, int lan) const
{
    // Item k stands for position firstOffered + k, which is how ChangeInput reads it back.
    QStringList items;
    for (int t = firstOffered[row]; t < n; ++t)
        items << Name(gInName, 16, inputNameOrder[t], lan);
    return items;
}

QString IOMapping::BoxCaption(int box, int lan) const
{
    const int position = box == n - 1 ? 0 : box + 1;
    if (position < 0 || position >= kRows)
        return QString();
    return Name(gOutName, 14, outputNameOrder[position], lan);
}
