#pragma once

#include <QDialog>
#include <QMap>
#include <QVariant>

class CheckBox;
class Edit;

// The image-storage settings: days kept on the removable disk, whether images go there
// at all, and the lost-disk warning (kept hidden, its value passes through).
class SaveImageSettingDailog : public QDialog {
    Q_OBJECT
public:
    explicit SaveImageSettingDailog(QWidget* parent);

    // Loads the keys present ("days", "useDiskSaveImage", "lostUpanAlarm").
    void init(const QMap<QString, QVariant>& values);
    // "days" is -1 when the box does not hold a whole number.
    void save(QMap<QString, QVariant>& values) const;

    Edit* daysBox() const { return days; }
    CheckBox* useDiskBox() const { return useDisk; }
    CheckBox* lostDiskBox() const { return lostDisk; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Edit* days;
    CheckBox* useDisk;
    CheckBox* lostDisk;
};
