#pragma once

#include <QString>

class CammerSingleton;
class WizardPara;

// Texts the camera views, the result images and the region screen share. Plain
// functions of their inputs; catalogue texts in the language in force.

// Caption of detection stage s under a system function: 0 and 3 "Prod"/"Mold", 1 and 2
// the left and right stages, 4 the numbered positions. Empty for another system function
// or a stage that has no caption.
QString StageName(int systemFunction, int stage);

// The limit part of a region's label, by its function and parameters: Spot
// "P1--P2", the counts "low--high" of P2's halves, Similarity P1, Defect the common
// minimum area unless the region's own values are shown, anything else P2.
QString RegionLimitText(const CammerSingleton& record, int stage, int region, const WizardPara& para);

// A region's label: "n: limit / value " for a stage of at most 10 regions, else the
// short "n: value" (n from 1).
QString RegionLabel(int region, const QString& limit, const QString& value, int regionsInStage);

// The caption of the region screen's browser of stored result images (source 3 OK,
// 4 NG): camera, stage name, source word, shown number of count, file name without
// ".jpg". An empty browser reads "1 / 0" with no file name.
QString RecordCaption(int source, int camera, const QString& stageName, int count, int index, const QString& file);

// The remaining delay of a running stage as the view shows it; empty at 0.02 s and below.
QString CountdownText(double seconds);

// The caption written onto a result image when its alarm is cleared, chosen by the
// image's state, which it advances (4, 5 -> 9; 7 -> 8; 8 -> 10). In any other state the
// caption is empty and the state stays.
QString FailCaptionStep(int* failState);
