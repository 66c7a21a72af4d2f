#pragma once

#include <QDialog>
#include <QList>
#include <optional>

#include "platform/ui/dialogs.h"

class QPushButton;

namespace platform::ui {

// The dialog behind WidgetDialogs: a title, a text and a row of actions. Choosing an action
// accepts it with that action's index; Escape or closing the window rejects it with none.
class ActionDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionDialog)

public:
    explicit ActionDialog(const DialogRequest &request, QWidget *parent = nullptr);

    std::optional<int> chosen() const { return m_chosen; }
    const QList<QPushButton *> &actionButtons() const { return m_buttons; }

private:
    void choose(int index);

    std::optional<int> m_chosen;
    QList<QPushButton *> m_buttons;
};

} // namespace platform::ui
