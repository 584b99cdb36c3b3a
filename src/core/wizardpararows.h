#pragma once

#include <QSqlDatabase>
#include <QString>

class WizardPara;
class CNT_Net;

// The parameter record's storage, over given connections: PARAM.db (`param`) and
// SN.db (`serial`). WizardPara's own LoadDatafromFile / SaveDatatoFile /
// SaveChkDBItem run these on the main window's connections "dbIn" and "dbT".

// Reads sysadd.txt, every sysparam row of PARAM.db, name.txt and the camera serials
// of SN.db into `para`, with the range rules, the function rule and the mode set-up.
// A missing row system7..system13 is created with its default value, and that value
// is what the record holds from then on, exactly as the next load will read it.
void LoadParamRows(WizardPara& para, const QSqlDatabase& param, const QSqlDatabase& serial);

// Step one of the load: every row of PARAM.db into the fields it holds, without the
// rules and the set-up that follow.
void ReadParamDbRows(WizardPara& para, const QSqlDatabase& param);

// Writes every stored field of `para` in one transaction. Any failing statement rolls
// the whole save back: true only when every row holds its new value.
bool SaveParamRows(const WizardPara& para, QSqlDatabase param);

// The value the load gives a missing row it creates (system7..system13); empty for
// every other row.
QString DefaultRowValue(const QString& row);

// The plant link is told the new parameters only when the record in force has the
// link on, the link listens and a client is connected.
bool ShouldSendParams(const WizardPara* inForce, const CNT_Net* net);
