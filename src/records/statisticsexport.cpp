// The statistics screen's Export: every production day as a workbook on the removable
// disk.

#include "core/appclock.h"
#include "core/catalogue.h"
#include "records/diskexport.h"
#include "records/myxls.h"
#include "records/removabledisk.h"
#include "records/statisticswidget.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"

#include <QFileInfo>

#include <glog/logging.h>

#include <memory>

namespace {

// "Exported; %1": what the box names, each on a line of its own.
constexpr int kExportedEntry = 1047;
// "the day's counts wait for %1, held by another program: their cells are left empty"
constexpr int kCurrentDayWaitsEntry = 1040;
// "%1 could not be read: their cells are left empty"
constexpr int kFilesUnreadEntry = 1041;
// "%1 is not archived yet: its counts are taken from the program's memory"
constexpr int kWaitingFromMemoryEntry = 1048;
// "%1 is not archived yet and its stored counts wait for %2, held by another program:
// its cells are left empty"
constexpr int kWaitingLeftEmptyEntry = 1049;

// The program-wide yes/no box (a box of its own where there is none, as in tools); 1 is yes.
int Ask(int entry)
{
    std::unique_ptr<ChooseBox> own;
    ChooseBox* box = gpChooseBox;
    if (!box)
        box = (own = std::make_unique<ChooseBox>(nullptr)).get();
    box->setText(LanStr(entry));
    return ExecDialog(box);
}

void Tell(const QString& text)
{
    std::unique_ptr<WarnBox> own;
    WarnBox* box = gpWarnBox;
    if (!box)
        box = (own = std::make_unique<WarnBox>(nullptr)).get();
    box->setText(text);
    ExecDialog(box);
}

// The export's closing words: the plain success only when every day's counts are in the
// workbook from its own file; otherwise what was left empty and why, and the days that
// wait for their archive.
QString ClosingText(const Myxls* writer)
{
    if (!writer)
        return LanStr(147);
    // A box names a few files; the log names them all.
    constexpr int kFilesNamed = 5;
    QStringList files = writer->FilesLeftEmpty();
    if (files.size() > kFilesNamed) {
        const qsizetype more = files.size() - kFilesNamed;
        files = files.mid(0, kFilesNamed) << QStringLiteral("… (+%1)").arg(more);
    }
    const QString dayFile = QStringLiteral("ResStatistics.db");
    const QString comma = QStringLiteral(", ");
    QStringList lines;
    if (writer->CurrentDayLeftEmpty())
        lines << LanStr(kCurrentDayWaitsEntry).arg(dayFile);
    if (!files.isEmpty())
        lines << LanStr(kFilesUnreadEntry).arg(files.join(comma));
    if (!writer->WaitingDaysLeftEmpty().isEmpty())
        lines << LanStr(kWaitingLeftEmptyEntry).arg(writer->WaitingDaysLeftEmpty().join(comma), dayFile);
    if (!writer->WaitingDaysFromMemory().isEmpty())
        lines << LanStr(kWaitingFromMemoryEntry).arg(writer->WaitingDaysFromMemory().join(comma));
    return lines.isEmpty() ? LanStr(147) : LanStr(kExportedEntry).arg(lines.join(QLatin1Char('\n')));
}

}  // namespace

void StatisticsWidget::SlotExportData()
{
    hide();
    if (Ask(324) != 1) {
        show();
        return;
    }
    // The workbook keeps the export's time as its name; the extension tells what it holds.
    const QString file = AppNow().toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss")) + QStringLiteral(".xlsx");
    for (;;) {
        while (FindAU().isEmpty()) {
            if (Ask(320) != 1)
                return;
        }
        // Built once; after a refused write the same working copy goes to the next disk.
        if (!QFileInfo::exists(file)) {
            if (!gpMyxls)
                LOG(ERROR) << "statistics export: no workbook writer";
            else
                gpMyxls->ImportRes(file.toStdString());
        }
        // Success only once the workbook is verified on the disk; otherwise it stays here.
        if (ExportToDisk(file).ok) {
            Tell(ClosingText(gpMyxls));
            show();
            return;
        }
        if (Ask(320) != 1)
            return;
    }
}
