#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "checks/walkaround_check.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// One tyre's depth field, with an N/A chip where the position may be left out. It keeps the text
// as typed (a comma, a trailing zero) and reports the parsed value; a new reading from the owner
// replaces the text only when it no longer stands for that reading.
class TyreTreadDepthRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TyreTreadDepthRow)

public:
    TyreTreadDepthRow(TyreTreadReading reading, const QString &label, bool allowNotApplicable,
                      QWidget *parent = nullptr);
    ~TyreTreadDepthRow() override;

    void setReading(const TyreTreadReading &reading);
    const TyreTreadReading &reading() const { return m_reading; }
    QLineEdit *field() const { return m_field; }
    QAbstractButton *notApplicableChip() const { return m_chip; }
    // The range error shown, empty without one.
    QString errorText() const;
    // The colour the value is drawn in: red under the legal minimum, amber under the advisory.
    QColor valueColor() const;

signals:
    void readingChanged(const TyreTreadReading &reading);

private:
    void onEdited(const QString &text);
    void onChipToggled(bool checked);
    void refresh();

    TyreTreadReading m_reading;
    QLineEdit *m_field = nullptr;
    QAbstractButton *m_chip = nullptr;
    QLabel *m_error = nullptr;
};

// "Tyre tread depth": one row per position of the vehicle's layout.
class TyreTreadDepthCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TyreTreadDepthCard)

public:
    explicit TyreTreadDepthCard(QWidget *parent = nullptr);
    ~TyreTreadDepthCard() override;

    void setReadings(const QList<TyreTreadReading> &readings, bool includeDualRear,
                     bool includeSpare);
    const QList<TyreTreadDepthRow *> &rows() const { return m_rows; }

signals:
    void readingChanged(const TyreTreadReading &reading);

private:
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<TyreTreadDepthRow *> m_rows;
    QStringList m_positions;
    bool m_dualRear = false;
};
