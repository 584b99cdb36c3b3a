#pragma once

#include <QWidget>

class QLineEdit;

// Style sheets shared by the kit's widgets, in four colour themes.
class C_Type_COM : public QWidget {
    Q_OBJECT
public:
    enum C_Color { C_Dark = 0, C_Green = 1, C_Blue = 2, C_Red = 3 };

    explicit C_Type_COM(QWidget* parent = nullptr) : QWidget(parent) {}

    // A 2-px rounded frame in the normal colour that takes the theme's colour with the focus.
    static void setTxtQss(QLineEdit* edit, C_Color theme);
    static void setTxtQss(QLineEdit* edit, const QString& normalColour, const QString& focusColour);
    static QString TxtQss(const QString& normalColour, const QString& focusColour);
    static QString FocusColour(C_Color theme);

    static constexpr const char* kNormalColour = "#DCE4EC";

public slots:
    void initForm() {}
};
