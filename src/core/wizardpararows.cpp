#include "core/wizardpara.h"

// Storage of the record in the sysparam rows: filled in with the parameter rows.

void WizardPara::LoadDatafromFile()
{
    ApplyLoadRules();
}

void WizardPara::SaveDatatoFile() {}

void WizardPara::SaveAddFile() {}

void WizardPara::SaveChkDBItem(const QString&) {}
