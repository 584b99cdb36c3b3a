/*
 * Moves the parameter record between memory and its storage: rows of two databases plus two small
 * files named by relative paths. Loading goes through a fixed sequence in LoadParamRows: values
 * for "nothing stored", the rows, the corrections, then the mode set-up, which works on the
 * corrected record. Saving walks the same field table the other way inside one transaction, so a
 * row's layout is the same in both directions. Besides the record, a load also replaces the
 * globals gDNum, gaName and the camera serials.
 */
#include "core/wizardpararows.h"

#include "core/globals.h"
#include "core/modesetup.h"
#include "core/sysparam.h"
#include "core/wizardpara.h"
#include "core/wizardparafields.h"
#include "core/wholefile.h"
#include "core/windowlink.h"
#include "netlink/network.h"

#include <QFile>
#include <QSqlError>
#include <QTextStream>

#include <cstring>

#include <glog/logging.h>

namespace {

const QString kParaGroupFile = QStringLiteral("sysadd.txt");
const QString kNameFile = QStringLiteral("name.txt");

// The false argument hands the connection back without opening it. A closed one reaches the
// callers as it is, and their own checks report it instead of a hidden reopen.
QSqlDatabase connection(const char* name)
{
    return QSqlDatabase::database(QLatin1String(name), false);
}

void readParaGroup(WizardPara& para)
{
    // Set first because the paths below may leave it alone: a file that is absent, cannot be
    // opened or does not begin with a number means group 0.
    para.para_group = 0;
    QFile file(kParaGroupFile);
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream in(&file);
        int value = 0;
        in >> value;
        if (in.status() == QTextStream::Ok)
            para.para_group = value;
        return;
    }
    // Only an absent file is created. One that exists but cannot be opened may hold a valid group,
    // so it is not overwritten with 0.
    if (!file.exists() && !WriteFileWhole(kParaGroupFile, QByteArray::number(para.para_group)))
        LOG(ERROR) << "cannot write " << kParaGroupFile.toStdString();
}

// Spreads one stored row over the fields by position. Example: a row with 20 positions that holds
// 12 values fills positions 0..11 from the text; at 12..19 a field with an unstored value keeps
// it, and the others take what the parser left there.
void loadNumbers(WizardPara& para, const QString& row, const QString& value)
{
    const auto positions = RowSlots(row);
    int bad = -1;
    int read = 0;
    const QVector<int> numbers = SysParam::ParseNumbers(value, int(positions.size()), &bad, &read);
    if (bad >= 0)
        LOG(WARNING) << "setting row " << row.toStdString() << " '" << value.toStdString()
                     << "' cannot be read from position " << bad
                     << ": positions " << bad << ".." << positions.size() - 1 << " use 0";
    // Gathered over the whole row, so a short row gives one warning instead of one for each field.
    QStringList unstored;
    for (int p = 0; p < int(positions.size()); ++p) {
        for (const RowSlot& slot : positions[p]) {
            if (slot.use == RowUse::SaveOnly)
                continue;
            // A position the row does not hold is no stored 0 for a field with a value
            // of its own for that: it keeps that value, set before the rows are read.
            if (p >= read && slot.field->rule.hasUnstored) {
                unstored << QStringLiteral("%1%2 %3")
                                .arg(QLatin1String(slot.field->name),
                                     slot.field->count > 1 ? QStringLiteral("[%1]").arg(slot.element) : QString())
                                .arg(slot.field->rule.unstored);
                continue;
            }
            slot.field->ints(para)[slot.element] = numbers[p];
        }
    }
    if (!unstored.isEmpty())
        LOG(WARNING) << "setting row " << row.toStdString() << " holds " << read << " value(s); not stored, used: "
                     << unstored.join(QStringLiteral(", ")).toStdString();
}

// The fields with a value of their own for "nothing stored", for the log.
QString unstoredValuesText()
{
    QStringList set;
    for (const ParamField& f : WizardParaFields()) {
        if (f.rule.hasUnstored)
            set << QStringLiteral("%1 %2").arg(QLatin1String(f.name)).arg(f.rule.unstored);
    }
    return set.join(QStringLiteral(", "));
}

// A text longer than a field holds (99 bytes and its NUL) is not taken.
void loadText(const QString& row, char* field, const QByteArray& bytes)
{
    // Exactly 99 bytes still fit, with the NUL at index 99. From 100 on the field is left
    // untouched, which keeps the text it had before the row was read.
    if (bytes.size() > 99) {
        LOG(WARNING) << "setting row " << row.toStdString() << " holds " << bytes.size()
                     << " bytes, more than its 99: '" << field << "' used";
        return;
    }
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    field[bytes.size()] = '\0';
}

// A position that no field saves to is written as 0 instead of being left out, because the load
// finds values by position alone and a gap would shift all that follow.
QVector<int> numberRowNumbers(const WizardPara& para, const QString& row)
{
    const auto positions = RowSlots(row);
    QVector<int> numbers(int(positions.size()), 0);
    for (int p = 0; p < int(positions.size()); ++p) {
        for (const RowSlot& slot : positions[p]) {
            if (slot.use != RowUse::LoadOnly)
                numbers[p] = slot.field->ints(para)[slot.element];
        }
    }
    return numbers;
}

QString numberRowValue(const WizardPara& para, const QString& row)
{
    return SysParam::JoinNumbers(numberRowNumbers(para, row));
}

// The length is bounded by the field size, so a text without a NUL is not read past its 100 bytes.
QString textField(const char* field)
{
    return QString::fromUtf8(field, qsizetype(::strnlen(field, 100)));
}

// Region function 0 is offered when only the count and distance functions are.
void applyFunctionRule(WizardPara& p)
{
    // Example: count and distance both on with the six others off turns defect detection on; with
    // distance off as well, nothing changes.
    if (!p.enable_defect_detect && !p.enable_spot_detect && !p.enable_black_area && !p.enable_white_area
        && !p.enable_similarity && !p.enable_white_number && p.enable_black_number && p.enable_distance)
        p.enable_defect_detect = 1;
}

// Fills the eight serial slots and counts the usable ones. A failure here stays within the
// serials: the parameters have already been loaded from their own database.
void loadSerials(WizardPara& para, const QSqlDatabase& db)
{
    para.serial_count = 0;
    QString error;
    if (!SysParam::TableReadable(db, &error)) {
        LOG(ERROR) << db.databaseName().toStdString() << ": camera serials cannot be read (" << error.toStdString()
                   << "); every camera slot has none";
        for (auto& serial : gSerialNB)
            std::strcpy(serial, "0");
        return;
    }
    for (int j = 0; j < 8; ++j) {
        const QString row = QStringLiteral("serialNB%1").arg(j);
        QByteArray raw;
        const SysParam::Read read = SysParam::getRaw(db, row, &raw);
        if (read == SysParam::Read::Found) {
            const QByteArray serial = SysParam::TextBytes(raw);
            // The placeholder "0" is one byte long, so a slot without a camera does not raise
            // serial_count.
            if (serial.size() >= 9 && serial.size() <= 99) {
                loadText(row, gSerialNB[j], serial);
                ++para.serial_count;
            }
            continue;
        }
        std::strcpy(gSerialNB[j], "0");
        // Only a row known to be missing is created. After a failed read the row may exist and
        // hold a serial, so nothing is written.
        if (read == SysParam::Read::Missing)
            SysParam::ensure(db, row, QStringLiteral("0"));
    }
}

}  // namespace

QString DefaultRowValue(const QString& row)
{
    static const QStringList created = {"system7",  "system8",  "system9", "system10",
                                        "system11", "system12", "system13"};
    // The empty result tells ReadParamDbRows not to create the row.
    if (!created.contains(row))
        return QString();
    // The values of a new record (31 days of images, 2 region NG warnings...), so a
    // first start runs on the same settings as a panel that never saved.
    QVector<int> numbers = numberRowNumbers(WizardPara(), row);
    // Created rows have always held 20 values (system12 reads a 21st as 0).
    numbers.resize(20);
    // A new panel drives its alarm output inverted.
    if (row == QLatin1String("system7"))
        numbers[6] = 1;
    return SysParam::JoinNumbers(numbers);
}

void ReadParamDbRows(WizardPara& para, const QSqlDatabase& db)
{
    // Has to come before the readability check and the row loop: an unreadable table, a missing
    // row and a short row all rely on these values already being in the fields. Running it later
    // would overwrite what the rows delivered.
    para.SetUnstoredValues();
    QString error;
    if (!SysParam::TableReadable(db, &error)) {
        LOG(ERROR) << db.databaseName().toStdString() << ": the settings cannot be read (" << error.toStdString()
                   << "); every setting keeps its new-record value, except " << unstoredValuesText().toStdString();
        return;
    }
    QStringList missing;
    for (const QString& row : LoadRowOrder()) {
        QByteArray raw;
        const SysParam::Read read = SysParam::getRaw(db, row, &raw);
        if (read == SysParam::Read::Found) {
            const QByteArray bytes = SysParam::TextBytes(raw);
            // The lookup result is used unchecked, which holds as long as each name in TextRows is
            // also a field name in the table.
            if (TextRows().contains(row))
                loadText(row, FindParamField(row.toLatin1().constData())->text(para), bytes);
            else
                loadNumbers(para, row, QString::fromUtf8(bytes));
            continue;
        }
        // A failed read does not prove the row is absent, so no default is stored or applied and
        // the fields keep the values they had.
        if (read == SysParam::Read::Failed)
            continue;  // the helper has logged why
        const QString fallback = DefaultRowValue(row);
        if (fallback.isEmpty()) {
            missing << row;
            continue;
        }
        // The record takes the row's default now, as the next load will.
        if (SysParam::ensure(db, row, fallback))
            LOG(INFO) << "setting row " << row.toStdString() << " was missing; created as '" << fallback.toStdString()
                      << "'";
        // Runs even when the row could not be created, so the record holds the same values whether
        // or not the database accepts writes.
        loadNumbers(para, row, fallback);
    }
    if (!missing.isEmpty())
        LOG(INFO) << "setting rows not stored yet, new-record values used: "
                  << missing.join(QStringLiteral(", ")).toStdString();
}

// The order matters: the range rules need the raw rows, the function rule needs values already in
// range, and the mode set-up needs the final system_function.
void LoadParamRows(WizardPara& para, const QSqlDatabase& param, const QSqlDatabase& serial)
{
    readParaGroup(para);
    ReadParamDbRows(para, param);
    para.ApplyLoadRules();
    applyFunctionRule(para);

    // Carries the stage count and the mould side into the set-up and back out. Both are copied
    // back afterwards, since the set-up may change them.
    ModeStages stages;
    stages.dNum = gDNum;
    // The side being worked lives in the main window; without one every load starts
    // from the left mould.
    WindowLink& window = MainWindowLink();
    stages.currentMoldLeft = window.window ? *window.sideFlag : 1;
    SetupStagesBySystemFunction(para, stages);
    gDNum = stages.dNum;
    if (window.window)
        *window.sideFlag = stages.currentMoldLeft;
    // Comes after gDNum has been updated, because the retraining is given the new stage count.
    if (para.system_function == 4)
        RetrainExistingCameras(para, gDNum);

    // The default names depend on the loaded record and on gLan, so this step cannot move ahead of
    // the rows.
    if (!ReadTerminalNames(kNameFile, gaName))
        DefaultTerminalNames(para, gLan, gaName);

    loadSerials(para, serial);
}

// The connection is taken by value because transaction, commit and rollback are not const. A
// QSqlDatabase copy refers to the same connection, so the caller's database is the one written.
bool SaveParamRows(const WizardPara& para, QSqlDatabase param)
{
    if (!param.isOpen()) {
        LOG(ERROR) << "parameters not saved: " << param.connectionName().toStdString() << " is not open";
        return false;
    }
    // Without a transaction a failure halfway would leave new and old rows mixed, so nothing is
    // written at all.
    if (!param.transaction()) {
        LOG(ERROR) << "parameters not saved: no transaction on " << param.databaseName().toStdString() << ": "
                   << param.lastError().text().toStdString();
        return false;
    }
    bool ok = true;
    for (const QString& row : SaveRowOrder()) {
        const bool text = TextRows().contains(row);
        const QString value = text ? textField(FindParamField(row.toLatin1().constData())->text(para))
                                   : numberRowValue(para, row);
        // These rows are created first when absent, so the set below has a row to work on. Plain
        // assignment to ok loses no earlier failure, because the loop stops at the first one.
        if (row.startsWith(QLatin1String("CntNet")))
            ok = SysParam::ensure(param, row, QStringLiteral("0"));
        ok = ok && SysParam::set(param, row, value);
        if (!ok)
            break;
    }
    // A failed commit counts as a failed save and goes through the same rollback as a failed row.
    if (ok && !param.commit()) {
        LOG(ERROR) << "parameters not saved: commit failed: " << param.lastError().text().toStdString();
        ok = false;
    }
    if (!ok) {
        param.rollback();
        LOG(ERROR) << "parameters not saved; the stored rows are unchanged";
    }
    return ok;
}

// The null tests stand before the members they protect, so it may be called before a record is in
// force or a link exists.
bool ShouldSendParams(const WizardPara* inForce, const CNT_Net* net)
{
    return inForce && inForce->cnt_net_enable && net && net->linkOpen && net->clientAlive;
}

void WizardPara::LoadDatafromFile()
{
    LoadParamRows(*this, connection("dbIn"), connection("dbT"));
}

bool WizardPara::SaveDatatoFile()
{
    if (!SaveParamRows(*this, connection("dbIn")))
        return false;
    // Reached only after a successful commit, so the client is not told of values that were not
    // stored. The decision looks at the record in force, which need not be this one, and the
    // result stays true whether or not a message goes out.
    if (ShouldSendParams(gpWPara, gpNet))
        gpNet->CNT_SendParam();
    return true;
}

bool WizardPara::SaveChkDBItem(const QString& name)
{
    return SysParam::ensure(connection("dbIn"), name, QStringLiteral("0"));
}

// The counterpart of readParaGroup. The newline only ends the number; the stream that reads it
// back stops there.
bool WizardPara::SaveAddFile()
{
    // Put in place whole: a program that ends during the write leaves the group selected
    // before, never an empty or half number.
    const bool ok = WriteFileWhole(kParaGroupFile, QByteArray::number(para_group) + '\n');
    if (!ok)
        LOG(ERROR) << "cannot write " << kParaGroupFile.toStdString();
    return ok;
}
