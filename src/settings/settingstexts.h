#pragma once

#include <QString>

// Texts of the settings screens that the UI catalogue has no entry for, in the three
// languages of the catalogue (0 simplified Chinese, 1 English, 2 traditional Chinese).
enum class SettingsText {
    NotStored,        // the confirmed settings could not be stored
    NotStoredRecord,  // operation record of the same
    LanguageNotStored,  // a language change undone in force could not be undone in the store
    ExportFailed,     // the program folder did not reach the disk whole
    CopyFailed,       // an update or reset archive could not be put in place
    GroupNameRefused,           // a parameter group name that is not one plain folder name
    DefaultGroupKept,           // the factory group cannot be overwritten or deleted
    GroupBroken,                // a parameter group without readable settings
    GroupBackupFailed,          // a backup that did not complete (the old group kept)
    GroupRestoreFailed,         // a restore that did not complete (no restart)
    GroupRestoreFailedRecord,   // operation record of the same (%1: the group)
    BadHostName,      // the host name holds characters the system refuses
    BadCardText,      // %1 (IP, Mask or Gateway) of network card %2 cannot be used
    BlankInCavityName,  // a cavity name was typed with a blank
    CavityNamesNotStored,  // the cavity names could not be written
};

// The text in the language in force (gLan).
QString SettingsTr(SettingsText text);
QString SettingsTr(SettingsText text, int lan);

// Shows a text in the warning box and waits for its confirm.
void TellOperator(const QString& text);
