#include "uikit/dialoganswer.h"

#include "uikit/messagebox.h"

#include <QDialog>

#include <utility>

namespace {

DialogAnswerer& answerer()
{
    static DialogAnswerer a;
    return a;
}

}  // namespace

int ExecDialog(QDialog* box)
{
    if (!box)
        return 0;
    // Any dialog, not only the kit's boxes (those raise themselves as they show).
    BringToTop(box);
    if (!answerer())
        return box->exec();
    box->setResult(0);
    box->show();
    box->activateWindow();
    // The answerer may itself run a box (a confirmation asked from inside a box).
    const DialogAnswerer a = answerer();
    const int answer = a(box);
    if (box->isVisible())
        box->done(answer);
    return box->result();
}

DialogAnswerer SetDialogAnswerer(DialogAnswerer a)
{
    return std::exchange(answerer(), std::move(a));
}
