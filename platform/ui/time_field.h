#pragma once

#include <QTime>
#include <QTimeEdit>

namespace platform::ui {

// A time of day typed as HH:mm. A click lands on the hours or the minutes and selects them,
// so the digits typed next replace that part instead of being refused behind a full one.
class TimeField final : public QTimeEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimeField)

public:
    explicit TimeField(QTime initial, QWidget *parent = nullptr);
    ~TimeField() override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
};

} // namespace platform::ui
