#pragma once

#include <QComboBox>
#include <QString>
#include <qcoro/qcorotask.h>

// A drop-down field. On the phone build it is a touch-sized field whose list opens as the picker
// sheet rising from the bottom of the window (the current entry marked) rather than the desktop's
// pop-up list; choosing an entry there is the same as choosing it in the list: the current index
// changes and activated follows. On the desktop build it is the plain drop-down.
class PickerComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PickerComboBox)

public:
    explicit PickerComboBox(QWidget *parent = nullptr);
    ~PickerComboBox() override;

    // The sheet's heading; the field's accessible name when none is given.
    void setPickerTitle(const QString &title) { m_pickerTitle = title; }

    void showPopup() override;
    bool isPickerOpen() const { return m_pickerOpen; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> pickInSheet();
    void applyForm();

    QString m_pickerTitle;
    bool m_touchForm = false;
    bool m_pickerOpen = false;
};
