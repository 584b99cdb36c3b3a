#include "uikit/kittexts.h"

#include "core/wizardpara.h"

namespace {

struct Texts {
    const char* zhHans;
    const char* en;
    const char* zhHant;
};

const Texts& Of(KitText text)
{
    static const Texts kClockSetFailed = {"系统时间设置失败，请重试!", "Setting the system time failed, please try again!",
                                          "系統時間設定失敗，請重試!"};
    static const Texts kClockSetRecord = {"设置系统时间失败: %1", "Setting the system time failed: %1",
                                          "設定系統時間失敗: %1"};
    static const Texts kAccountWriteFailed = {"账户数据库写入失败，未作任何更改!",
                                              "Writing the account database failed, nothing was changed!",
                                              "帳戶資料庫寫入失敗，未作任何變更!"};
    static const Texts kRegionSaveFailed = {"区域参数保存失败，已保留原有区域!",
                                            "Saving the regions failed, the stored regions are kept!",
                                            "區域參數儲存失敗，已保留原有區域!"};
    static const Texts kAutoRegionOneStage = {"只有一个检测位置，无法自动生成区域!",
                                              "Only one detection stage: no region can be generated!",
                                              "只有一個檢測位置，無法自動產生區域!"};
    static const Texts kAutoRegionNoTemplate = {"第二个检测位置没有模板，无法自动生成区域!",
                                                "The second detection stage has no template: no region can be "
                                                "generated!",
                                                "第二個檢測位置沒有模板，無法自動產生區域!"};
    static const Texts kAutoRegionNoDifference = {"两个模板没有差异，未生成区域!",
                                                  "The two templates do not differ: no region was generated!",
                                                  "兩個模板沒有差異，未產生區域!"};
    switch (text) {
    case KitText::ClockSetFailed:
        return kClockSetFailed;
    case KitText::ClockSetRecord:
        return kClockSetRecord;
    case KitText::RegionSaveFailed:
        return kRegionSaveFailed;
    case KitText::AutoRegionOneStage:
        return kAutoRegionOneStage;
    case KitText::AutoRegionNoTemplate:
        return kAutoRegionNoTemplate;
    case KitText::AutoRegionNoDifference:
        return kAutoRegionNoDifference;
    case KitText::AccountWriteFailed:
        break;
    }
    return kAccountWriteFailed;
}

}  // namespace

QString KitTr(KitText text, int lan)
{
    const Texts& t = Of(text);
    switch (lan) {
    case 0:
        return QString::fromUtf8(t.zhHans);
    case 2:
        return QString::fromUtf8(t.zhHant);
    default:
        return QString::fromUtf8(t.en);
    }
}

QString KitTr(KitText text)
{
    return KitTr(text, gLan);
}
