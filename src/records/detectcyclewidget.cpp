#include "records/detectcyclewidget.h"

#include "core/appclock.h"
#include "core/catalogue.h"
#include "core/globals.h"
#include "records/cycleexport.h"
#include "records/dayrowsmodel.h"
#include "records/detectcyclesql.h"
#include "records/diskexport.h"
#include "records/readfaultline.h"
#include "records/removabledisk.h"
#include "uikit/colorbutton.h"
#include "uikit/dialoganswer.h"
#include "uikit/editdatetime.h"
#include "uikit/messagebox.h"
#include "uikit/windowseam.h"
#include "vision/imageglobals.h"

#include <QDate>
#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProcess>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kToolOutputLimit = 64 * 1024;
const QString kTool = QStringLiteral("./cnt_net/xls");
const QString kFinished = QStringLiteral("export finished");

QFont ViewerFont(int pixels)
{
    QFont font(QStringLiteral("wqy-microhei"));
    font.setPixelSize(pixels);
    return font;
}

// Where a window of the viewer goes on the screen: centred on the main window and kept
// whole on the panel. Both are windows of their own, so this is a screen position.
QPoint CentredOnWindow(QSize size)
{
    const QRect panel(0, 0, gShowW, gShowH);
    const QWidget* window = KitWindow::Window();
    const QRect over = window ? window->geometry() : panel;
    const QPoint at(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2);
    return QPoint(std::clamp(at.x(), 0, std::max(0, panel.width() - size.width())),
                  std::clamp(at.y(), 0, std::max(0, panel.height() - size.height())));
}

const QString kCycleTable = QStringLiteral("detect_cycle");

// The viewer's texts are its own fixed ones, in simplified Chinese in every language.
constexpr int kViewerLanguage = 0;

DayRowsModel* MakeModel(QObject* parent, const QSqlDatabase& db)
{
    DayRowsModel::Layout layout;
    layout.table = kCycleTable;
    layout.columns = QStringList{QStringLiteral("idx"), QStringLiteral("roundstart"), QStringLiteral("roundtime")};
    layout.headers = QStringList{QStringLiteral("序号"), QStringLiteral("检测时间"), QStringLiteral("周期(s)")};
    layout.keys = QStringList{QStringLiteral("idx")};
    return new DayRowsModel(db, std::move(layout), parent);
}

}  // namespace

void PaintCycleWindow(QWidget* window, const QString& title)
{
    QPainter p(window);
    const int w = window->width();
    const int h = window->height();
    if (gpPixmapBG)
        p.drawPixmap(QRect(0, 60, w, h - 60), *gpPixmapBG);
    if (gpPixmapTitle)
        p.drawPixmap(QRect(0, 0, w, 60), *gpPixmapTitle);
    p.setPen(QColor(0, 255, 255));
    p.setFont(ViewerFont(32));
    p.drawText(QRect(0, 0, w, 60), Qt::AlignCenter, title);
}

DetectCycleWidget::DetectCycleWidget(QWidget* parent) : QWidget(parent)
{
    DetectCycleSQL* store = DetectCycleSQL::Instance();
    auto* title = new QLabel(QStringLiteral("检测日期"));
    title->setFixedHeight(50);
    days = new QStringListModel(store->getDBName(), this);
    dayList = new QListView;
    dayList->setModel(days);
    dayList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(dayList, &QListView::clicked, this, &DetectCycleWidget::listDataChanged);

    table = new QTableView;
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(50);
    table->horizontalHeader()->setFixedHeight(50);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setFont(ViewerFont(22));
    table->setFont(ViewerFont(22));

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setSpacing(0);
    leftLayout->setContentsMargins(5, 2, 0, 2);
    leftLayout->addWidget(title);
    leftLayout->addWidget(dayList);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(left, 1);
    layout->addWidget(table, 2);
    layout->setContentsMargins(5, 60, 5, 5);

    auto* quit = new ColorButton(QStringLiteral("退出"), this, 3);
    quit->setGeometry(900, 0, 100, 60);
    connect(quit, &QPushButton::clicked, this, &DetectCycleWidget::closeAction);
    auto* exporter = new ColorButton(QStringLiteral("导出"), this, 3);
    exporter->setGeometry(0, 0, 100, 60);
    connect(exporter, &QPushButton::clicked, this, &DetectCycleWidget::exportData);

    setFixedSize(1000, 700);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    move(CentredOnWindow(size()));
    setStyleSheet(getStyle());
    // Laid out first: the line of a day that does not read fits the table's place.
    layout->activate();
    bindSql(DetectCycleSQL::kDayFile);
}

DetectCycleWidget::~DetectCycleWidget()
{
    delete model;
    model = nullptr;
}

DetectCycleWidget* DetectCycleWidget::ShowShared()
{
    static DetectCycleWidget* viewer = nullptr;
    if (!viewer)
        viewer = new DetectCycleWidget(nullptr);
    else
        viewer->showToday();
    viewer->show();
    viewer->raise();
    return viewer;
}

void DetectCycleWidget::showToday()
{
    days->setStringList(DetectCycleSQL::Instance()->getDBName());
    bindSql(DetectCycleSQL::kDayFile);
}

QString DetectCycleWidget::getStyle() const
{
    return QStringLiteral("QLabel{border: none;border-bottom: 1px solid #707070;font-size: 22px;background-color: "
                          "#F5F5F5;}QListView{font-size:22px;border: none;}QListView::item{height: "
                          "50px;padding-left: 10px;}");
}

void DetectCycleWidget::paintEvent(QPaintEvent*)
{
    PaintCycleWindow(this, QStringLiteral("检测周期"));
}

void DetectCycleWidget::listDataChanged(const QModelIndex& index)
{
    // The first entry is the day DetectCycle.db holds, whatever the clock's date.
    if (index.row() == 0)
        bindSql(DetectCycleSQL::kDayFile);
    else
        bindSql(QStringLiteral("%1/%2.db").arg(DetectCycleSQL::kArchiveDir, index.data().toString()));
    table->viewport()->update();
}

void DetectCycleWidget::bindSql(QString name)
{
    table->setModel(nullptr);
    delete model;
    model = nullptr;
    ShowReadFault(table, QString());
    DetectCycleSQL* store = DetectCycleSQL::Instance();
    store->closeDB();
    shown = name;
    auto* read = MakeModel(this, store->readDB(name));
    if (read->fault() != StoreReadFault::None) {
        ShowReadFault(table, StoreReadLine(name, kCycleTable, read->fault(), kViewerLanguage));
        delete read;
        return;
    }
    model = read;
    // A later page that does not read (the operator scrolls) is said as well; the rows
    // shown stay and the next scroll tries again.
    connect(model, &DayRowsModel::faultChanged, table, [this, name](StoreReadFault fault) {
        ShowReadFault(table,
                      fault == StoreReadFault::None ? QString() : StoreReadLine(name, kCycleTable, fault, kViewerLanguage));
    });
    table->setModel(model);
    table->setColumnWidth(0, 150);
    table->setColumnWidth(1, 335);
    table->setColumnWidth(2, 150);
}

void DetectCycleWidget::closeAction()
{
    DetectCycleSQL* store = DetectCycleSQL::Instance();
    store->closeDB();
    store->setDefaultDB();
    close();
}

void DetectCycleWidget::tell(const QString& text)
{
    WarnBox box(this);
    box.setText(text);
    ExecDialog(&box);
}

void DetectCycleWidget::exportData()
{
    if (tool)
        return;  // one export at a time
    while (FindAU().isEmpty()) {
        ChooseBox ask(this);
        ask.setText(LanStr(320));
        if (ExecDialog(&ask) != 1)
            return;
    }
    ExportDialog range(this);
    if (ExecDialog(&range) != QDialog::Accepted) {
        ClearDiskMount(1000);
        return;
    }
    toolOutput.clear();
    reported = false;
    // Our own program beside this one, started by path, without a shell.
    tool = new QProcess(this);
    tool->setProcessChannelMode(QProcess::MergedChannels);
    // The tool's signals only read and take note: whatever asks the operator runs from
    // the event loop afterwards. A box run inside one of them would outlive the tool,
    // whose end deletes it.
    connect(tool, &QProcess::readyRead, this, &DetectCycleWidget::receive);
    connect(tool, &QProcess::finished, this, &DetectCycleWidget::toolEnded);
    connect(tool, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            toolEnded();
    });
    tool->start(kTool, {});
}

void DetectCycleWidget::receive()
{
    if (!tool || reported)
        return;
    const QByteArray chunk = tool->readAll();
    toolOutput.append(chunk.left(std::max<qsizetype>(0, kToolOutputLimit - toolOutput.size())));
    const QString text = QString::fromLocal8Bit(toolOutput);
    const int at = text.indexOf(kFinished);
    if (at < 0)
        return;
    // The report's line begins with the file's path and a blank.
    const int lineStart = text.lastIndexOf('\n', at) + 1;
    const QString file = text.mid(lineStart, at - lineStart).section(' ', 0, 0);
    reported = true;
    QMetaObject::invokeMethod(this, [this, file] { finishExport(file); }, Qt::QueuedConnection);
}

void DetectCycleWidget::toolEnded()
{
    if (!tool)
        return;
    QProcess* ended = tool;
    if (!reported && ended->state() == QProcess::NotRunning)
        receive();
    const bool failed = !reported;
    reported = true;
    tool = nullptr;
    // Called from the tool's own signal: it is deleted once that signal has returned to
    // the event loop, and no box is open inside the signal to run that loop meanwhile.
    ended->deleteLater();
    if (failed) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                ClearDiskMount(1000);
                tell(QStringLiteral("导出失败"));
            },
            Qt::QueuedConnection);
    }
}

void DetectCycleWidget::finishExport(const QString& file)
{
    for (;;) {
        if (ExportToDisk(file).ok) {
            tell(QStringLiteral("导出成功"));
            return;
        }
        // The working copy stays; the operator can insert another disk and try again.
        ChooseBox ask(this);
        ask.setText(LanStr(320));
        if (ExecDialog(&ask) != 1)
            return;
        while (FindAU().isEmpty()) {
            if (ExecDialog(&ask) != 1)
                return;
        }
    }
}

ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent)
{
    setFixedSize(1000, 500);
    start = new EditDateTime(QStringLiteral("开始日期"), this);
    end = new EditDateTime(QStringLiteral("结束日期"), this);
    start->ShowDateTime();
    end->ShowDateTime();
    auto* ok = new ColorButton(QStringLiteral("确定"), this, 3);
    ok->setGeometry(width() / 2 - 180, 420, 150, 60);
    connect(ok, &QPushButton::clicked, this, &ExportDialog::acceptedDialog);
    auto* cancel = new ColorButton(QStringLiteral("取消"), this, 3);
    cancel->setGeometry(width() / 2 + 30, 420, 150, 60);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A window of its own over the viewer: as a child of the viewer it would be cut by
    // the viewer's edges, its buttons out of reach on a wide panel.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    move(CentredOnWindow(size()));
}

void ExportDialog::paintEvent(QPaintEvent*)
{
    PaintCycleWindow(this, QStringLiteral("导出选项"));
    start->move((width() - start->width()) / 2 - 50, 150);
    end->move((width() - start->width()) / 2 - 50, 250);
}

void ExportDialog::acceptedDialog()
{
    const QDateTime from = start->m_getDateTime();
    const QDateTime to = end->m_getDateTime();
    if (to < from)
        return;
    if (!WriteCycleQueries(QStringLiteral("sql.txt"), from, to))
        qDebug() << "sql.txt could not be written";
    accept();
}
