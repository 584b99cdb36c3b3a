/*
 * Lays out and fills the statistics pages of one camera's tabs. The tab widget makes one page per
 * stage, and a page builds its labels and charts once, at sizes taken from the screen size at that
 * moment. Later refreshes only change texts, series and visibility, reading gpResStatisticsParam
 * again each time. A page refreshes at the end of its constructor, whenever it is shown, and when
 * the tab widget passes an update on to the page in front.
 */
#include "records/camerastatisticswidget.h"

#include "core/catalogue.h"
#include "core/wizardpara.h"
#include "records/histogram.h"
#include "records/resstatisticsparam.h"
#include "records/statisticstexts.h"
#include "vision/imageglobals.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kLayoutW = 1920;
constexpr int kLayoutH = 1080;

QFont PageFont()
{
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPointSize(10);
    return font;
}

// Takes w and h in pixels of the 1920 x 1080 layout and scales them here, so callers must not
// scale them first. The label has no parent yet; the caller has to put it into a layout that will
// own it.
QLabel* FixedLabel(const QString& text, int w, int h, Qt::Alignment alignment)
{
    auto* label = new QLabel(text);
    label->setFont(PageFont());
    label->setFixedSize(StatisticsPx(w), StatisticsPx(h));
    label->setAlignment(alignment);
    return label;
}

// A block of figures: its title, then caption and value side by side.
QWidget* FigureBlock(const QString& title, const QList<QPair<QString, QLabel*>>& rows)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(FixedLabel(title, 150, 50, Qt::AlignCenter), 0, Qt::AlignHCenter);
    for (const auto& [caption, value] : rows) {
        auto* row = new QHBoxLayout;
        row->addWidget(FixedLabel(caption, 120, 40, Qt::AlignRight | Qt::AlignVCenter));
        row->addWidget(value);
        // Joining the row to the block's column makes block the parent of both labels, so they are
        // deleted with it.
        column->addLayout(row);
    }
    return block;
}

// Twelve hour labels from first, wrapping at midnight: 20 gives 20 to 23, then 0 to 7.
QList<int> Hours(int first)
{
    QList<int> hours;
    for (int h = first; h < first + 12; ++h)
        hours << h % 24;
    return hours;
}

// The catalogue entry of the first stage's name in the system function in force.
int StageNameEntry()
{
    // Without parameters loaded, function 0 is assumed.
    const int function = gpWPara ? gpWPara->system_function : 0;
    if (function == 0 || function == 3)
        return 263;
    if (function == 1 || function == 2)
        return 372;
    return 477;
}

}  // namespace

double StatisticsScale()
{
    // A screen size not yet set would give a scale of 0 or less and collapse every label, so the
    // full layout size is used.
    if (gShowW <= 0 || gShowH <= 0)
        return 1.0;
    // The tighter direction decides: 1024 x 768 gives min(1, 0.533, 0.711) = 0.533, and a 50 pixel
    // height becomes 26, the fraction being cut off.
    return std::min({1.0, double(gShowW) / kLayoutW, double(gShowH) / kLayoutH});
}

int StatisticsPx(int pixels)
{
    return int(pixels * StatisticsScale());
}

QString NgRateText(int ok, int ng)
{
    // Widened before adding, so that two large int counts cannot overflow.
    const qint64 all = qint64(ok) + ng;
    // A day without results has no NG: 0 of 0 is shown as 0.
    const double rate = all > 0 ? double(ng) * 100.0 / double(all) : 0.0;
    // Format 'g' drops trailing zeros: 2 OK and 1 NG give 33.33%, 199 OK and 1 NG give 0.5%.
    return QString::number(rate, 'g', 4) + QLatin1Char('%');
}

CameraStatisticsWidget::CameraStatisticsWidget(int camera, int stage, QWidget* parent)
    : QWidget(parent), m_stage(stage), m_camera(camera)
{
    // Same order as m_values: the index ties colour, caption and figure together here, in
    // updateData and in figure().
    const char* colours[7] = {"color:green;", "color:red;", "color:green;", "color:red;",
                              "color:green;", "color:red;", "color:red;"};
    for (int i = 0; i < 7; ++i) {
        m_values[i] = FixedLabel(QStringLiteral("0"), 120, 40, Qt::AlignRight | Qt::AlignVCenter);
        m_values[i]->setStyleSheet(QLatin1String(colours[i]));
    }
    QWidget* day = FigureBlock(LanStr(545), {{LanStr(542), m_values[0]}, {LanStr(543), m_values[1]}});
    QWidget* night = FigureBlock(LanStr(546), {{LanStr(542), m_values[2]}, {LanStr(543), m_values[3]}});
    QWidget* whole = FigureBlock(LanStr(567), {{LanStr(547), m_values[4]},
                                               {LanStr(543), m_values[5]},
                                               {QString::fromUtf8(StatisticsText::kNgRate), m_values[6]}});
    const ResStatisticsParam* store = gpResStatisticsParam;
    // Without a store both charts start with empty series and the labels keep their 0.
    auto series = [&](ShiftType shift, bool ok) { return store ? store->getRes(shift, ok, camera, stage) : QList<int>(); };
    m_dayChart = new Histogram(this, Hours(8), series(DayShift, true), series(DayShift, false));
    m_dayChart->setFixedHeight(StatisticsPx(420));
    m_nightChart = new Histogram(this, Hours(20), series(NightShift, true), series(NightShift, false));
    m_nightChart->setFixedHeight(StatisticsPx(420));
    for (Histogram* chart : {m_dayChart, m_nightChart}) {
        QSizePolicy policy = chart->sizePolicy();
        // A hidden chart would otherwise give up its grid cells, and the page would shift on a day
        // that did not read.
        policy.setRetainSizeWhenHidden(true);
        chart->setSizePolicy(policy);
    }

    auto* grid = new QGridLayout(this);
    grid->addWidget(day, 0, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(night, 4, 0, 4, 1, Qt::AlignTop);
    grid->addWidget(whole, 8, 0, 4, 1, Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(m_dayChart, 0, 2, 7, 8, Qt::AlignTop);
    grid->addWidget(m_nightChart, 7, 2, 7, 8, Qt::AlignTop);
    // Row 14 lies below the last chart row and takes all spare height, which keeps the blocks and
    // charts packed at the top.
    grid->setRowStretch(14, 1);
    grid->setHorizontalSpacing(1);
    grid->setVerticalSpacing(1);
    grid->setContentsMargins(StatisticsPx(30), StatisticsPx(10), StatisticsPx(30), StatisticsPx(10));
    // Must come last, since it writes to the labels and charts made above.
    updateData();
}

void CameraStatisticsWidget::showEvent(QShowEvent* event)
{
    updateData();
    QWidget::showEvent(event);
}

void CameraStatisticsWidget::updateData()
{
    const ResStatisticsParam* store = gpResStatisticsParam;
    // Leaves whatever is on screen as it was.
    if (!store)
        return;
    // A day that did not read has no figures and no charts: none is shown as 0. The
    // charts keep their room, so that nothing else on the page moves.
    m_dayChart->setVisible(store->m_countShowRead);
    m_nightChart->setVisible(store->m_countShowRead);
    if (!store->m_countShowRead) {
        for (QLabel* value : m_values)
            value->clear();
        return;
    }
    auto count = [&](ShiftType shift, bool ok) { return store->getCount(shift, ok, m_camera, m_stage); };
    const int okAll = count(WholeDay, true);
    const int ngAll = count(WholeDay, false);
    // Slot 4 is production, so it holds OK plus NG and not OK alone; slot 6, the rate, is text and
    // is set separately.
    const int figures[6] = {count(DayShift, true), count(DayShift, false), count(NightShift, true),
                            count(NightShift, false), okAll + ngAll, ngAll};
    for (int i = 0; i < 6; ++i)
        m_values[i]->setText(QString::number(figures[i]));
    m_values[6]->setText(NgRateText(okAll, ngAll));
    m_dayChart->modifyDataAxisY(store->getRes(DayShift, true, m_camera, m_stage),
                                store->getRes(DayShift, false, m_camera, m_stage));
    m_nightChart->modifyDataAxisY(store->getRes(NightShift, true, m_camera, m_stage),
                                  store->getRes(NightShift, false, m_camera, m_stage));
}

QString CameraStatisticsWidget::figure(int index) const
{
    // Also empty while the shown day did not read, because updateData clears the labels then.
    return index >= 0 && index < 7 ? m_values[index]->text() : QString();
}

CamereaTabWidget::CamereaTabWidget(int camera, QWidget* parent) : QTabWidget(parent)
{
    const int first = StageNameEntry();
    // Bounded so that the loop, which also makes the all-stages page, stays within the nine
    // entries of pages.
    const int stages = std::clamp(gDNum, 0, 8);
    for (int i = 0; i <= stages; ++i) {
        // Turns tab order into stage numbers: tab 0 gets 8, meaning all, tab 1 gets stage 0 and
        // tab 8 gets stage 7.
        pages[i] = new CameraStatisticsWidget(camera, (i + 8) % 9, this);
        addTab(pages[i], i == 0 ? QString::fromUtf8(StatisticsText::kAllStages)
                                : LanStr(1005).arg(LanStr(first + i - 1)));
    }
}

void CamereaTabWidget::updateData()
{
    // Hidden pages are skipped; they catch up in showEvent when their tab is chosen.
    if (auto* shown = qobject_cast<CameraStatisticsWidget*>(currentWidget()))
        shown->updateData();
}

CameraStatisticsWidget* CamereaTabWidget::page(int index) const
{
    // Null for an index out of range and for a stage that got no tab.
    return index >= 0 && index < 9 ? pages[index] : nullptr;
}
