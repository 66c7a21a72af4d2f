#pragma once

#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "rota/office_rota_data.h"
#include "time/company_clock.h"

// The rota week where the grid would not fit: one chip per day to choose the day, and that day
// of every driver as a list of their shifts, each with the grid's actions.

// One day's chip row: seven equal shares, or, compact, a row of smaller chips that scrolls
// sideways. The chosen day is tinted in the accent.
class OfficeRotaDaySelector final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeRotaDaySelector)

public:
    OfficeRotaDaySelector(const CompanyClock &clock, const QList<CompanyDateTime> &days,
                          const QDate &selected, bool compact, QWidget *parent = nullptr);
    ~OfficeRotaDaySelector() override;

    QList<QPushButton *> chips() const { return m_chips; }

Q_SIGNALS:
    void daySelected(const QDate &day);

private:
    QList<QPushButton *> m_chips;
};

// A shift on the narrow list: the grid chip's lines as widgets. A tap on a live chip edits it.
class OfficeRotaShiftCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeRotaShiftCard)

public:
    OfficeRotaShiftCard(const Shift &shift, const CompanyClock &clock,
                        const QHash<QString, QString> &registrations,
                        const QList<ShiftNotePreset> &presets, QWidget *parent = nullptr);
    ~OfficeRotaShiftCard() override;

Q_SIGNALS:
    void editRequested();
    void confirmRequested();
    void swapRequested();
    void cancelRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_editable = false;
};

// Every driver of the week, by name, over their shifts of one day and an "Add" button.
class OfficeRotaDayList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeRotaDayList)

public:
    static constexpr int kCellPadding = 6;
    static constexpr int kMinimumCellHeight = 72;
    static constexpr int kAddButtonHeight = 36;

    OfficeRotaDayList(std::shared_ptr<const OfficeRotaData> data, const CompanyClock &clock,
                      const CompanyDateTime &day, bool compact, QWidget *parent = nullptr);
    ~OfficeRotaDayList() override;

Q_SIGNALS:
    void addRequested(const AppUser &driver, const CompanyDateTime &day);
    void editRequested(const Shift &shift);
    void swapRequested(const Shift &shift);
    void confirmRequested(const Shift &shift);
    void cancelRequested(const Shift &shift);
    void deleteRequested(const Shift &shift);
};
