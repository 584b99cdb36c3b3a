#include "core/wizardpara.h"

// The text dump of the record: filled in with the application logs.

QString WizardPara::inserterAllParam(int)
{
    return QString();
}
