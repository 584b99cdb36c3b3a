/*
 * Derives every total from the hourly counts of single cameras and stages, and turns hourly counts
 * into stored text and back. A record has to be built by the init functions first, because the
 * sums index 24 hours and 8 slots without checking sizes. Totals then flow upwards: stage hours
 * give a camera's all-stage hours, the cameras give the all-camera stages, and those give the
 * grand total. Shift totals are taken from the hours of each record once these are complete.
 */
#include "records/rescounts.h"

#include <QStringView>

namespace {

bool isDayHour(int hour)
{
    return hour >= 8 && hour <= 19;
}

void addHours(QList<int>& into, const QList<int>& from)
{
    for (int h = 0; h < kCountHours; ++h)
        into[h] += from[h];
}

void zeroHours(CountDetect& count)
{
    count.ok.fill(0);
    count.ng.fill(0);
}

}  // namespace

void initStuCountDetect(CountDetect& count)
{
    count.ok = QList<int>(kCountHours, 0);
    count.ng = QList<int>(kCountHours, 0);
    count.day = count.night = count.all = sCount{};
}

void initStuCountCamera(CountCamera& count)
{
    initStuCountDetect(count.all);
    count.detect = QList<CountDetect>(kCountSlots);
    for (CountDetect& stage : count.detect)
        initStuCountDetect(stage);
}

void initStuCountAllCamera(CountAllCamera& count)
{
    initStuCountCamera(count.all);
    count.camera = QList<CountCamera>(kCountSlots);
    for (CountCamera& camera : count.camera)
        initStuCountCamera(camera);
}

// The pointer leads into the record's own lists, so fetch it again after the record has been
// initialised anew.
CountDetect* CountOf(CountAllCamera& count, int camera, int stage)
{
    if (camera < 0 || camera > kCountAll || stage < 0 || stage > kCountAll)
        return nullptr;
    CountCamera& c = camera == kCountAll ? count.all : count.camera[camera];
    return stage == kCountAll ? &c.all : &c.detect[stage];
}

const CountDetect* CountOf(const CountAllCamera& count, int camera, int stage)
{
    return CountOf(const_cast<CountAllCamera&>(count), camera, stage);
}

void clcCount(CountDetect& count)
{
    // Starting from zero lets the totals be derived again after each change without counting an
    // hour twice.
    count.day = count.night = count.all = sCount{};
    for (int h = 0; h < kCountHours; ++h) {
        // With 3 OK at hour 7 and 2 at hour 8, night.ok becomes 3, day.ok 2 and all.ok 5.
        sCount& shift = isDayHour(h) ? count.day : count.night;
        shift.ok += count.ok[h];
        shift.ng += count.ng[h];
        count.all.ok += count.ok[h];
        count.all.ng += count.ng[h];
    }
}

void updateCountAllDetect(CountCamera& count)
{
    zeroHours(count.all);
    for (const CountDetect& stage : count.detect) {
        addHours(count.all.ok, stage.ok);
        addHours(count.all.ng, stage.ng);
    }
}

void clcCount(CountCamera& count)
{
    for (CountDetect& stage : count.detect)
        clcCount(stage);
    // The all-stage hours must be summed before their own shift totals are taken below.
    updateCountAllDetect(count);
    clcCount(count.all);
}

// Stage must be 0..7, as it indexes the lists unchecked; the all-stage record is left to clcCount.
void updateCountAllCamera(CountAllCamera& count, int stage)
{
    CountDetect& total = count.all.detect[stage];
    zeroHours(total);
    for (const CountCamera& camera : count.camera) {
        addHours(total.ok, camera.detect[stage].ok);
        addHours(total.ng, camera.detect[stage].ng);
    }
}

void clcCount(CountAllCamera& count)
{
    for (CountCamera& camera : count.camera)
        clcCount(camera);
    // These sums fill the stages of the all-camera record, from which the last call derives the
    // grand total.
    for (int stage = 0; stage < kCountSlots; ++stage)
        updateCountAllCamera(count, stage);
    clcCount(count.all);
}

QString HourCountsText(const QList<int>& hours)
{
    QString text;
    text.reserve(hours.size() * 4);
    for (int n : hours) {
        text += QString::number(n);
        text += QLatin1Char(' ');
    }
    return text;
}

void ReadHourCounts(const QString& text, QList<int>& hours)
{
    hours = QList<int>(kCountHours, 0);
    const QStringView all(text);
    qsizetype pos = 0;
    for (int h = 0; h < kCountHours; ++h) {
        while (pos < all.size() && all[pos].isSpace())
            ++pos;
        const qsizetype begin = pos;
        while (pos < all.size() && !all[pos].isSpace())
            ++pos;
        bool ok = false;
        // At the end of the text the word is empty and fails to convert, as does a number too
        // large for int. "5 0 x 7" thus gives 5 for hour 0 and zeros from there on.
        const int n = all.mid(begin, pos - begin).toInt(&ok);
        if (!ok)
            return;
        hours[h] = n;
    }
}

QString CountRowName(int camera, int stage)
{
    return QStringLiteral("C%1_D%2").arg(camera).arg(stage);
}
