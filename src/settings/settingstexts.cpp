/*
 * Holds the settings screens' own messages in three languages and picks one by enumerator and
 * language number. SettingsTr gets the record from Of, selects the column and decodes it as UTF-8;
 * its one-argument form reads gLan at each call, so a language switch changes the next text but
 * not strings already made. TellOperator puts a finished text into the shared warning box and runs
 * it.
 */
#include "settings/settingstexts.h"

#include "core/wizardpara.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"

namespace {

// One message in its three languages. The members point to string literals, which live as long as
// the program, so nothing here is owned or freed.
struct Texts {
    const char* zhHans;
    const char* en;
    const char* zhHant;
};

// Gives the record of an enumerator. The records are static, so the returned reference stays valid
// after the call. A new enumerator needs a record here and a case in the switch below.
const Texts& Of(SettingsText text)
{
    static const Texts kNotStored = {"系统参数保存失败!\r\n本次修改在重启后将丢失，请检查存储器。",
                                     "The system parameters could not be saved!\r\nThe changes are lost at the "
                                     "next restart, please check the storage.",
                                     "系統參數儲存失敗!\r\n本次修改在重新啟動後將遺失，請檢查儲存裝置。"};
    // The form for the operation record: one line, without the break and the advice that the
    // message above carries for the operator.
    static const Texts kNotStoredRecord = {"系统参数保存失败", "The system parameters could not be saved",
                                           "系統參數儲存失敗"};
    static const Texts kLanguageNotStored = {
        "原语言设置保存失败!\r\n重启后可能显示所选语言，请检查存储器。",
        "The language in use could not be saved again!\r\nThe next start may show the language chosen, please "
        "check the storage.",
        "原語言設定儲存失敗!\r\n重新啟動後可能顯示所選語言，請檢查儲存裝置。"};
    static const Texts kExportFailed = {"数据导出失败，请检查U盘后重试!", "Exporting the data failed, please check the U disk and try again!",
                                        "資料匯出失敗，請檢查U盤後重試!"};
    static const Texts kCopyFailed = {"文件复制失败，系统未重启!", "The file could not be copied, the system was not restarted!",
                                      "檔案複製失敗，系統未重新啟動!"};
    static const Texts kGroupNameRefused = {
        "参数组名称不能含有“/”或控制字符，\r\n也不能以“.”开头，请重新输入！",
        "A parameter group name may not contain \"/\" or control characters\r\nnor begin with \".\", please input again!",
        "參數組名稱不能含有「/」或控制字元，\r\n也不能以「.」開頭，請重新輸入！"};
    static const Texts kDefaultGroupKept = {"default参数组保存出厂设置，\r\n不能覆盖或删除！",
                                            "The group \"default\" holds the factory settings,\r\nit cannot be "
                                            "overwritten or deleted!",
                                            "default參數組儲存出廠設定，\r\n不能覆蓋或刪除！"};
    static const Texts kGroupBroken = {"此参数组已损坏（参数文件无法读取），\r\n不能还原！",
                                       "This parameter group is damaged (its settings cannot be read),\r\nit cannot be "
                                       "restored!",
                                       "此參數組已損壞（參數檔案無法讀取），\r\n不能還原！"};
    static const Texts kGroupBackupFailed = {"参数组备份失败，原参数组未改变，\r\n请检查存储器！",
                                             "The parameter group could not be backed up, the old group is "
                                             "kept,\r\nplease check the storage!",
                                             "參數組備份失敗，原參數組未改變，\r\n請檢查儲存裝置！"};
    static const Texts kGroupRestoreFailed = {"参数组还原未完成，系统未重启，\r\n请检查存储器！",
                                              "The parameter group was not wholly restored, the system was not "
                                              "restarted,\r\nplease check the storage!",
                                              "參數組還原未完成，系統未重新啟動，\r\n請檢查儲存裝置！"};
    // All three languages must keep the %1, since the caller fills it in with arg() without
    // knowing which language it received.
    static const Texts kGroupRestoreFailedRecord = {"参数组%1还原失败", "Restoring the parameter group %1 failed",
                                                    "參數組%1還原失敗"};
    static const Texts kBadHostName = {"主机名无效!\r\n只能使用字母、数字、\"-\"和\".\"。",
                                       "Invalid host name!\r\nUse only letters, digits, \"-\" and \".\".",
                                       "主機名稱無效!\r\n只能使用字母、數字、\"-\"和\".\"。"};
    // The Chinese texts name the card before the faulty part, hence %2 ahead of %1. arg() replaces
    // the lowest number first, so in every language the caller gives the part and then the card:
    // "Mask" and 2 become "The Mask of network card 2 is not valid".
    static const Texts kBadCardText = {"网卡%2的%1无效，请重新设置!", "The %1 of network card %2 is not valid, please reset!",
                                       "網卡%2的%1無效，請重新設定!"};
    static const Texts kBlankInCavityName = {"模腔名称不能含有空格!", "A cavity name cannot hold a blank!",
                                             "模腔名稱不能含有空格!"};
    static const Texts kCavityNamesNotStored = {"模腔名称保存失败，请检查存储器!",
                                                "The cavity names could not be stored, please check the storage!",
                                                "模腔名稱儲存失敗，請檢查儲存裝置!"};
    // There is no default case, which lets a compiler with switch warnings point out an enumerator
    // that has no text yet.
    switch (text) {
    case SettingsText::NotStored: return kNotStored;
    case SettingsText::NotStoredRecord: return kNotStoredRecord;
    case SettingsText::LanguageNotStored: return kLanguageNotStored;
    case SettingsText::ExportFailed: return kExportFailed;
    case SettingsText::CopyFailed: return kCopyFailed;
    case SettingsText::GroupNameRefused: return kGroupNameRefused;
    case SettingsText::DefaultGroupKept: return kDefaultGroupKept;
    case SettingsText::GroupBroken: return kGroupBroken;
    case SettingsText::GroupBackupFailed: return kGroupBackupFailed;
    case SettingsText::GroupRestoreFailed: return kGroupRestoreFailed;
    case SettingsText::GroupRestoreFailedRecord: return kGroupRestoreFailedRecord;
    case SettingsText::BadHostName: return kBadHostName;
    case SettingsText::BadCardText: return kBadCardText;
    case SettingsText::BlankInCavityName: return kBlankInCavityName;
    case SettingsText::CavityNamesNotStored: return kCavityNamesNotStored;
    }
    // Reached only by a value outside the enumerators handled above, for example one cast from a
    // number; a general text is returned so that the reference is still valid.
    return kNotStoredRecord;
}

}  // namespace

QString SettingsTr(SettingsText text, int lan)
{
    const Texts& t = Of(text);
    // 1 selects English and 2 traditional Chinese; 0 and every other number fall back to
    // simplified Chinese, so an unknown language still yields a readable text. The literals must
    // reach the compiler as UTF-8, or the Chinese texts come out garbled.
    return QString::fromUtf8(lan == 1 ? t.en : lan == 2 ? t.zhHant : t.zhHans);
}

QString SettingsTr(SettingsText text)
{
    return SettingsTr(text, gLan);
}

void TellOperator(const QString& text)
{
    // Without a warning box the text is dropped and the caller goes on at once, so whatever must
    // be kept has to be recorded separately.
    if (!gpWarnBox)
        return;
    // The box is shared, so its text is replaced before each run; the previous message would show
    // again otherwise.
    gpWarnBox->setText(text);
    ExecDialog(gpWarnBox);
}
