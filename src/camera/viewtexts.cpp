/*
 * Builds the short texts shown on camera views and result images from plain values and numbered
 * catalogue entries. The functions keep no state; FailCaptionStep alone changes something, the
 * state its caller passes in.
 */
#include "camera/viewtexts.h"

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "vision/cammersingleton.h"
#include "vision/regionfunctions.h"
#include "vision/regionverdict.h"

QString StageName(int systemFunction, int stage)
{
    // System function 4 has no check of its own and relies on this range: stages 0 to 7 give
    // entries 477 to 484.
    if (stage < 0 || stage > 7)
        return {};
    switch (systemFunction) {
    case 0:
    case 3:
        return stage < 2 ? LanStr(263 + stage) : QString();
    case 1:
    case 2:
        return stage < 4 ? LanStr(372 + stage) : QString();
    case 4:
        return LanStr(477 + stage);
    default:
        return {};
    }
}

// The indexes are not checked here, so stage and region must be valid for the record.
QString RegionLimitText(const CammerSingleton& record, int stage, int region, const WizardPara& para)
{
    const int p1 = record.sensibility[stage][region];
    const int p2 = record.max_area[stage][region];
    switch (record.algorithm[stage][region]) {
    case kFuncDefect:
        return QString::number(para.enable_display_detail ? p2 : para.minimum_area);
    case kFuncSimilarity:
        return QString::number(p1);
    case kFuncSpot:
        return QStringLiteral("%1--%2").arg(p1).arg(p2);
    case kFuncWhiteNum:
    case kFuncBlackNum:
        // One parameter holds both count limits, and the helpers take it apart.
        return QStringLiteral("%1--%2").arg(CountLimitLow(p2)).arg(CountLimitHigh(p2));
    default:
        return QString::number(p2);
    }
}

QString RegionLabel(int region, const QString& limit, const QString& value, int regionsInStage)
{
    if (regionsInStage > 10)
        return QStringLiteral("%1: %2").arg(region + 1).arg(value);
    return QStringLiteral("%1: %2 / %3 ").arg(region + 1).arg(limit, value);
}

QString RecordCaption(int source, int camera, const QString& stageName, int count, int index, const QString& file)
{
    QString name = file;
    if (name.endsWith(QStringLiteral(".jpg")))
        name.chop(4);
    // All values go in with one call, so a "%1" within a file name is not taken for a placeholder.
    return LanStr(218).arg(QString::number(camera + 1), stageName, LanStr(source == 3 ? 216 : 217),
                           QString::number(count), QString::number(index + 1), name);
}

QString CountdownText(double seconds)
{
    // Written as a negation so that NaN also gives an empty text.
    if (!(seconds > 0.02))
        return {};
    // Three significant digits: 12.345 is shown as 12.3.
    return QString::number(seconds, 'g', 3);
}

// State 7 takes two calls, 7 to 8 and then 8 to 10, each with its own caption; 9 and 10 are final.
QString FailCaptionStep(int* failState)
{
    switch (*failState) {
    case 4:
        *failState = 9;
        return LanStr(120) + LanStr(47);
    case 5:
        *failState = 9;
        return LanStr(120) + LanStr(48);
    case 7:
        *failState = 8;
        return LanStr(120) + LanStr(61);
    case 8:
        *failState = 10;
        return LanStr(143);
    default:
        return {};
    }
}
