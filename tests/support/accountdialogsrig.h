#pragma once

#include "uikit/accountdialogs.h"
#include "uikit/usermanager.h"

#include <QDialog>

#include <initializer_list>

// Deletes the five account dialogs CreateAccountDialogs made and the account store
// behind them, so that the next test starts without either.
inline void DropAccountDialogs()
{
    for (QDialog* d :
         std::initializer_list<QDialog*>{adduserdlg, changepsddlg, changeuserdlg, allocatedlg, deleteuserdlg})
        delete d;
    adduserdlg = nullptr;
    changepsddlg = nullptr;
    changeuserdlg = nullptr;
    allocatedlg = nullptr;
    deleteuserdlg = nullptr;
    delete UserManager::instance;
    UserManager::instance = nullptr;
}
