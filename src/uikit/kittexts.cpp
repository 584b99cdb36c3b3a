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
    switch (text) {
    case KitText::ClockSetFailed:
        return kClockSetFailed;
    case KitText::ClockSetRecord:
        return kClockSetRecord;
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
