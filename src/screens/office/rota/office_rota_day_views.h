#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <optional>

#include "rota/office_rota_data.h"
#include "screens/office/rota/office_rota_drag.h"
#include "screens/office/rota/office_rota_shift_actions.h"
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

    const Shift &shift() const { return m_shift; }

Q_SIGNALS:
    void editRequested();
    void confirmRequested();
    void swapRequested();
    void cancelRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Shift m_shift;
    bool m_editable = false;
};

// Every driver of the week, by name, over their shifts of one day and an "Add" button. A live
// card is dragged as the grid's chips are, onto another driver's cell to move it there.
class OfficeRotaDayList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeRotaDayList)

public:
    static constexpr int kMinimumCellHeight = 72;
    static constexpr int kAddButtonHeight = 36;

    OfficeRotaDayList(std::shared_ptr<const OfficeRotaData> data, const CompanyClock &clock,
                      const CompanyDateTime &day, bool compact, QWidget *parent = nullptr);
    ~OfficeRotaDayList() override;

    OfficeRotaShiftActions *actions() const { return m_actions; }
    // The driver whose cell a drag hovers and would drop on.
    std::optional<QString> dropTarget() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct DropCell
    {
        QWidget *cell = nullptr;
        AppUser driver;
    };

    void showDrag(const Shift &shift, QPoint pos);
    void endDrag();

    std::shared_ptr<const OfficeRotaData> m_data;
    CompanyClock m_clock;
    CompanyDateTime m_day;
    QList<DropCell> m_cells;
    OfficeRotaShiftDrag m_drag;
    QPointer<OfficeRotaShiftCard> m_heldCard;
    int m_dropCell = -1;
    QWidget *m_dragLayer = nullptr; // drawn over the cells while a card is dragged
    OfficeRotaShiftActions *m_actions = new OfficeRotaShiftActions(this);
};
