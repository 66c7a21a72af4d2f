#pragma once

#include <QLabel>
#include <QString>
#include <functional>

#include "app/ui/app_theme.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTextEdit;

// The sentence under a form field that says what is wrong with it. Its line is kept while it is
// empty, so showing a sentence never moves the fields and buttons below it (a second tap would
// land elsewhere); once shown, every edit of its field asks the check again, so the sentence goes
// as soon as the field becomes valid, or changes to the new fault.
class FieldMessage final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FieldMessage)

public:
    // The sentence for the field's current value, or an empty text when it is valid.
    using Check = std::function<QString()>;

    explicit FieldMessage(const QString &objectName, QWidget *parent = nullptr);
    ~FieldMessage() override;

    // The sentence's font size; the line kept for it follows.
    void setTextSize(int pixelSize, QFont::Weight weight = AppWeight::regular);

    // Shows the sentence; an empty one clears the message.
    void setMessage(const QString &message);
    void clearMessage();
    bool hasMessage() const;
    QString message() const;

    // Shows the check's sentence now and answers whether the field is valid.
    bool validate();

    // Re-checks while a sentence is shown, whenever the field changes. Without a check, any edit
    // clears the sentence. The check is also what validate() asks.
    void watch(QLineEdit *field, Check check = {});
    void watch(QPlainTextEdit *field, Check check = {});
    void watch(QTextEdit *field, Check check = {});
    void watch(QComboBox *field, Check check = {});
    void watch(QSpinBox *field, Check check = {});

protected:
    void changeEvent(QEvent *event) override;

private:
    void recheck();
    // Holds the height one shown line takes, in the font and margins the label has now.
    void keepLine();

    Check m_check;
};
