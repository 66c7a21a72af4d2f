#pragma once

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QString>

#include "fleet/vehicle_document.h"

// The small pieces the vehicle-document pages share.

// A pill with the status label in its tone on the tinted tone.
class OfficeVehicleDocsStatusChip final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleDocsStatusChip)

public:
    explicit OfficeVehicleDocsStatusChip(VehicleDocumentStatus status, QWidget *parent = nullptr);
    ~OfficeVehicleDocsStatusChip() override;

    VehicleDocumentStatus status() const { return m_status; }

private:
    VehicleDocumentStatus m_status;
};

// A small outlined "Built-in" chip.
class OfficeVehicleDocsBuiltinChip final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleDocsBuiltinChip)

public:
    explicit OfficeVehicleDocsBuiltinChip(QWidget *parent = nullptr);
    ~OfficeVehicleDocsBuiltinChip() override;
};

// A row of cells that take shares of the width by their weights; a table's header and its rows
// use the same weights so the columns line up. A row with an object name set by its page opens
// what it shows on a click, Return or Space.
class OfficeVehicleDocsRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleDocsRow)

public:
    OfficeVehicleDocsRow(const QList<QPair<int, QWidget *>> &cells, bool interactive,
                         QWidget *parent = nullptr);
    ~OfficeVehicleDocsRow() override;

    // The grey header of a table.
    static OfficeVehicleDocsRow *header(const QList<QPair<int, QString>> &columns);

Q_SIGNALS:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_interactive;
};

// A label in the page's text style and colour; elided labels keep one line.
QLabel *officeVehicleDocsText(const QString &text, const QString &style = QStringLiteral("body"),
                              const QString &color = {}, bool bold = false);
// A card (rounded, bordered) holding the widgets one below the other, thin rules between.
QWidget *officeVehicleDocsCard(const QList<QWidget *> &rows, const QString &objectName = {});
// A folder icon, a title and a line, centred on a card.
QWidget *officeVehicleDocsEmptyState(const QString &icon, const QString &title,
                                     const QString &line);
