#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "documents/driver_note.h"
#include "widgets/office_weighted_table.h"

class DriverNoteService;

// The pieces the driver-notes pages share, over the office subpage kit.

// The page header: headline, subtitle and the actions in the order given.
QWidget *officeNotesPageHeader(const QString &title, const QString &subtitle,
                               const QList<QWidget *> &actions, QWidget *parent = nullptr);
// An office card with the title on top and the content below.
QWidget *officeNotesSection(const QString &title, QWidget *content);
// A label and its value, a thin divider below when asked.
QWidget *officeNotesFactRow(const QString &label, const QString &value, bool divider);
// Two equal columns aligned at the top.
QWidget *officeNotesDesktopColumns(QWidget *left, QWidget *right);
// A header row of column titles with their relative widths.
QWidget *officeNotesTableHeader(const QList<OfficeTableColumn> &columns);
// A filled button with a plus (or the given) icon, and a text button with an icon.
QPushButton *officeNotesFilledButton(const QString &label, const QString &icon,
                                     const QString &objectName);
QPushButton *officeNotesTextButton(const QString &label, const QString &icon,
                                   const QString &objectName);
// An icon and a title on one line, cut with an ellipsis.
QWidget *officeNotesIconTitle(const QString &icon, const QColor &iconColour, const QString &title);

// Starts reading the active note categories a page filters by into `into` (owned by the page),
// then redraws the page; a failed read leaves the list empty, so the page goes without its
// category filter, and a page closed meanwhile is left alone. `what` names the read in logs.
void officeNotesLoadCategories(QWidget *page, std::shared_ptr<DriverNoteService> service,
                               QList<DriverNoteCategory> *into, std::function<void()> render,
                               const QString &what);

// The colour of a category's or type's colour text: "#" and six hexadecimal digits, either
// case; any other text reads as the neutral slate the backend gives a missing colour.
QColor officeNotesColour(const QString &text);

// A white tile with a light border: the count large and bold, the label below in at most two
// lines. The whole tile is one button; its action may do nothing.
class OfficeNotesKpiTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeNotesKpiTile)

public:
    OfficeNotesKpiTile(const QString &label, int count, QWidget *parent = nullptr);
    ~OfficeNotesKpiTile() override;

    QString label() const { return m_label; }
    int count() const { return m_count; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    int m_count;
};

// A pill with the status label in bold in the status colour, on that colour at 12 % with a
// border at 40 %.
class OfficeNotesStatusChip final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeNotesStatusChip)

public:
    explicit OfficeNotesStatusChip(DriverNoteStatus status, QWidget *parent = nullptr);
    ~OfficeNotesStatusChip() override;

    DriverNoteStatus status() const { return m_status; }

private:
    DriverNoteStatus m_status;
};

// A small neutral chip in bold grey ("Built-in", "Active", "Inactive").
class OfficeNotesBuiltinChip final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeNotesBuiltinChip)

public:
    explicit OfficeNotesBuiltinChip(const QString &label, QWidget *parent = nullptr);
    ~OfficeNotesBuiltinChip() override;
};
