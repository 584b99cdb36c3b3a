#include "settings/settingstexts.h"

#include "core/wizardpara.h"
#include "uikit/dialoganswer.h"
#include "uikit/kitglobals.h"
#include "uikit/messagebox.h"

namespace {

struct Texts {
    const char* zhHans;
    const char* en;
    const char* zhHant;
};

const Texts& Of(SettingsText text)
{
    static const Texts kNotStored = {"系统参数保存失败!\r\n本次修改在重启后将丢失，请检查存储器。",
                                     "The system parameters could not be saved!\r\nThe changes are lost at the "
                                     "next restart, please check the storage.",
                                     "系統參數儲存失敗!\r\n本次修改在重新啟動後將遺失，請檢查儲存裝置。"};
    static const Texts kNotStoredRecord = {"系统参数保存失败", "The system parameters could not be saved",
                                           "系統參數儲存失敗"};
    static const Texts kExportFailed = {"数据导出失败，请检查U盘后重试!", "Exporting the data failed, please check the U disk and try again!",
                                        "資料匯出失敗，請檢查U盤後重試!"};
    static const Texts kCopyFailed = {"文件复制失败，系统未重启!", "The file could not be copied, the system was not restarted!",
                                      "檔案複製失敗，系統未重新啟動!"};
    static const Texts kBlankInCavityName = {"模腔名称不能含有空格!", "A cavity name cannot hold a blank!",
                                             "模腔名稱不能含有空格!"};
    switch (text) {
    case SettingsText::NotStored: return kNotStored;
    case SettingsText::NotStoredRecord: return kNotStoredRecord;
    case SettingsText::ExportFailed: return kExportFailed;
    case SettingsText::CopyFailed: return kCopyFailed;
    case SettingsText::BlankInCavityName: return kBlankInCavityName;
    }
    return kNotStoredRecord;
}

}  // namespace

QString SettingsTr(SettingsText text, int lan)
{
    const Texts& t = Of(text);
    return QString::fromUtf8(lan == 1 ? t.en : lan == 2 ? t.zhHant : t.zhHans);
}

QString SettingsTr(SettingsText text)
{
    return SettingsTr(text, gLan);
}

void TellOperator(const QString& text)
{
    if (!gpWarnBox)
        return;
    gpWarnBox->setText(text);
    ExecDialog(gpWarnBox);
}
