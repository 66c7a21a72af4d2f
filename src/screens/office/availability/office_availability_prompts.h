#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The office's answer to a driver ("Deny", "Send", "Approve"): up to four lines, focused at
// once. The action closes it only with text that is not blank; Cancel and Esc close it with none.
class OfficeAvailabilityResponsePrompt final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAvailabilityResponsePrompt)

public:
    OfficeAvailabilityResponsePrompt(const QString &title, const QString &hint,
                                     const QString &actionLabel, QWidget *parent);
    ~OfficeAvailabilityResponsePrompt() override;

    // The text with surrounding blanks removed.
    QString response() const;

private:
    void confirm();

    QPlainTextEdit *m_field;
    QPushButton *m_action;
};

// A settings number: Save closes it only with a finite number of 0 or more (rounded in
// whole-number mode); anything else keeps it open.
class OfficeAvailabilityNumberPrompt final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAvailabilityNumberPrompt)

public:
    OfficeAvailabilityNumberPrompt(const QString &title, const QString &initial, bool wholeNumber,
                                   QWidget *parent);
    ~OfficeAvailabilityNumberPrompt() override;

    std::optional<double> value() const { return m_value; }

private:
    void save();

    QLineEdit *m_field;
    bool m_wholeNumber;
    std::optional<double> m_value;
};

namespace OfficeAvailabilityPrompts {
// The response typed, or none when cancelled or dismissed (also when the parent goes).
QCoro::Task<std::optional<QString>> response(QWidget *parent, QString title, QString hint,
                                             QString actionLabel);
QCoro::Task<std::optional<double>> number(QWidget *parent, QString title, QString initial,
                                          bool wholeNumber);
} // namespace OfficeAvailabilityPrompts
