#pragma once

#include <QSqlDatabase>
#include <QString>

// The cavity names every camera view draws: 16 per camera slot, kept in the table
// CavityName_table of "CavityDatabase.db" (one row "Camera<slot>", the names joined by
// single blanks). This is the part of the cavity-name editor the views use; the editing
// screen itself belongs to the settings screens.
class EditCavitywidget {
public:
    // db: an open connection to the cavity database.
    explicit EditCavitywidget(QSqlDatabase db);

    // The name of cavity (0..15) of camera slot camera. When the slot is not an opened
    // camera or its row cannot be read, the name of that place read last time (for any
    // camera) stands; empty before any.
    QString getResult(int camera, int cavity);

private:
    QSqlDatabase db;
    QString names[16];
};
