#pragma once

#include <QObject>

// A wheel turned over a choice box or a number box that the user has not put the focus in
// scrolls the page around it, rather than changing the value under the pointer while the page
// is being read. Once focused (clicked or tabbed to) the box takes the wheel as usual.
class ScrollWheelGuard final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScrollWheelGuard)

public:
    // Watches every widget of the application while it lives.
    explicit ScrollWheelGuard(QObject *parent = nullptr);
    ~ScrollWheelGuard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
