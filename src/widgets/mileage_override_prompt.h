#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class QPushButton;

// "Mileage lower than previous": the backend's warning, the previous reading when known and a
// reason. Confirm answers only with a reason that is not blank; Cancel, Escape and closing
// answer no. Opened window-modal and awaited, so a test fills and clicks it.
class MileageOverridePrompt final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MileageOverridePrompt)

public:
    static inline const QString title = QStringLiteral("Mileage lower than previous");
    static inline const QString fallbackWarning
        = QStringLiteral("The mileage entered is lower than the previous recorded reading.");

    MileageOverridePrompt(const std::optional<QString> &warning,
                          const std::optional<QString> &previousLine, const QString &reason,
                          QWidget *parent);
    ~MileageOverridePrompt() override;

    QString reason() const;

    // True only through Confirm; the reason typed is handed back either way (the caller keeps
    // it in its own field). The prompt is gone when this completes.
    static QCoro::Task<bool> ask(QWidget *parent, std::optional<QString> warning,
                                 std::optional<QString> previousLine, QString *reason);

private:
    void confirm();

    QPlainTextEdit *m_reason = nullptr;
};
