/*
 * Writes the settings as one labelled line, logs it and returns it. Fields with an item number
 * above 0 are sorted by that number, and neighbours with the same number are joined into one piece
 * under the first one's label.
 */
#include "core/wizardpara.h"

#include "core/catalogue.h"
#include "core/wizardparafields.h"

#include <QStringList>

#include <algorithm>

#include <glog/logging.h>

namespace {

QString occasionPrefix(int occasion)
{
    switch (occasion) {
    case 0: return QStringLiteral("开机时,");
    case 1: return QStringLiteral("打开系统参数,");
    default: return QStringLiteral("退出系统参数,");
    }
}

QString dumpLabel(const DumpSpec& d, int systemFunction)
{
    if (d.text)
        return QString::fromUtf8(d.text);
    // In mode 4 enable_product_detect is labelled with entry 510 in place of 175; a negative
    // entryMode4 keeps the usual entry.
    const int entry = (systemFunction == 4 && d.entryMode4 >= 0) ? d.entryMode4 : d.entry;
    return d.colonAfterEntry ? LanStr(entry) + ':' : LanStr(entry);
}

}  // namespace

QString WizardPara::inserterAllParam(int occasion)
{
    std::vector<const ParamField*> items;
    for (const ParamField& f : WizardParaFields()) {
        if (f.dump.item > 0)
            items.push_back(&f);
    }
    // Fields that share an item (the two re-check values) keep their table order.
    std::stable_sort(items.begin(), items.end(),
                     [](const ParamField* a, const ParamField* b) { return a->dump.item < b->dump.item; });

    QString text = occasionPrefix(occasion);
    for (size_t i = 0; i < items.size();) {
        const DumpSpec& d = items[i]->dump;
        QStringList values;
        size_t next = i;
        for (; next < items.size() && items[next]->dump.item == d.item; ++next) {
            const ParamField& f = *items[next];
            const int* v = f.ints(*this);
            const int count = f.dump.list ? f.dump.count : 1;
            // The offset alters only the shown number: enable_correct, held as -1 or 0, appears as
            // 0 or 1.
            for (int e = 0; e < count; ++e)
                values << QString::number(v[e] + f.dump.offset);
        }
        const QString label = dumpLabel(d, system_function);
        // A list's label brings its own colon, so adding one here would double it.
        if (d.list)
            text += label + values.join(',') + ';';
        else
            text += label + ':' + values.join(',') + ';';
        i = next;
    }

    LOG(INFO) << text.toStdString();
    return text;
}
