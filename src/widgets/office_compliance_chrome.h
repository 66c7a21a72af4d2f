#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include "widgets/office_subpage_chrome.h"
#include "widgets/office_weighted_table.h"

// The chrome of the compliance and company documents pages: thin names over the subpage kit
// and the weighted table, so the pages read alike.

using OfficeComplianceDesktopColumns = OfficeDesktopColumns;

// The subpage header of a compliance page, desktop chrome as the shell lays it out.
QWidget *officeCompliancePageHeader(const QString &title, const QString &subtitle,
                                    const QList<QWidget *> &actions, QWidget *parent = nullptr);
// A compliance section: its title on a pale band, the child below.
QWidget *officeComplianceSection(const QString &title, QWidget *child,
                                 const QString &objectName = {});
QWidget *officeComplianceFactRow(const QString &label, const QString &value, bool divider = true);

// A row of cells laid at the columns' widths.
OfficeWeightedTableRow *officeComplianceRow(const QList<OfficeTableColumn> &columns,
                                            const QList<QWidget *> &cells, bool clickable);
// A label of one line (cut with "…"), or up to maxLines wrapped, optionally bold or grey.
QLabel *officeComplianceText(const QString &text, bool bold = false, int maxLines = 1,
                             const QColor &color = {});

// The documents page's header: same kit, its own name.
inline QWidget *officeDocumentsPageHeader(const QString &title, const QString &subtitle,
                                          const QList<QWidget *> &actions,
                                          QWidget *parent = nullptr)
{
    return officeCompliancePageHeader(title, subtitle, actions, parent);
}

// A fully rounded pill in the colour: its status fill and border, the label bold in the colour.
class OfficeDocumentsChip final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDocumentsChip)

public:
    OfficeDocumentsChip(const QString &label, const QColor &color, QWidget *parent = nullptr);
    ~OfficeDocumentsChip() override;

    QColor color() const { return m_color; }

private:
    QColor m_color;
};
