#pragma once

#include <QObject>

// Takes the focus away from a text field when the pointer goes down anywhere outside it (which
// hides an on-screen keyboard). The press itself still reaches whatever was under the pointer.
class DismissKeyboard final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DismissKeyboard)

public:
    // Watches every pointer press of the application while it lives.
    explicit DismissKeyboard(QObject *parent = nullptr);
    ~DismissKeyboard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
