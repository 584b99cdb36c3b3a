/*
 * Builds the style sheet text for a line edit's frame and applies it; the theme variant only picks
 * the two colours and passes them on.
 */
#include "uikit/typecom.h"

#include <QLineEdit>

QString C_Type_COM::FocusColour(C_Color theme)
{
    switch (theme) {
    case C_Dark:
        return QStringLiteral("#34495E");
    case C_Green:
        return QStringLiteral("#1ABC9C");
    case C_Red:
        return QStringLiteral("#E74C3C");
    case C_Blue:
        // Blue leaves the switch for the shared return, which also serves a value outside the
        // enum.
        break;
    }
    return QStringLiteral("#3498DB");
}

QString C_Type_COM::TxtQss(const QString& normalColour, const QString& focusColour)
{
    // Both borders are 2 pixels wide, so gaining the focus changes the colour without shifting the
    // text.
    return QStringLiteral("QLineEdit{border-style:none;padding:1px;border-radius:5px;border:2px solid %1;}")
               .arg(normalColour) +
           QStringLiteral("QLineEdit:focus{border:2px solid %1;}").arg(focusColour);
}

void C_Type_COM::setTxtQss(QLineEdit* edit, const QString& normalColour, const QString& focusColour)
{
    edit->setStyleSheet(TxtQss(normalColour, focusColour));
}

void C_Type_COM::setTxtQss(QLineEdit* edit, C_Color theme)
{
    setTxtQss(edit, QString::fromLatin1(kNormalColour), FocusColour(theme));
}
