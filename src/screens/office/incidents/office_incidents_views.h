#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>

#include "incidents/incident.h"
#include "widgets/status_chips.h"

class QLabel;
class QPushButton;

// The views the incidents dashboard and an incident's page share.

// The page header: headline, subtitle and trailing actions, drawn as the other office headers.
QWidget *officeIncidentsPageHeader(const QString &title, const QString &subtitle,
                                   const QList<QWidget *> &actions, QWidget *parent = nullptr);

// A rounded office card: the bold title, a rule under it, then the content.
class OfficeIncidentsSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeIncidentsSection)

public:
    OfficeIncidentsSection(const QString &title, QWidget *content, bool padded = true,
                           QWidget *parent = nullptr);
    ~OfficeIncidentsSection() override;
};

// A label and its value, the label in a column 140 wide.
class OfficeIncidentsFactRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeIncidentsFactRow)

public:
    OfficeIncidentsFactRow(const QString &label, const QString &value, QWidget *parent = nullptr);
    ~OfficeIncidentsFactRow() override;
};

// A counter: its label (two lines at most), the count drawn large and an icon; tapped, it runs
// its action when it has one.
class OfficeIncidentsKpiTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeIncidentsKpiTile)

public:
    OfficeIncidentsKpiTile(const QString &label, int count, const QString &icon,
                           std::function<void()> onTap = {}, QWidget *parent = nullptr);
    ~OfficeIncidentsKpiTile() override;

    QString label() const { return m_label; }
    int count() const { return m_count; }
    bool isTappable() const { return bool(m_onTap); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_label;
    int m_count;
    std::function<void()> m_onTap;
};

// The header row of a table, from (width share, title) pairs.
class OfficeIncidentsTableHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeIncidentsTableHeader)

public:
    explicit OfficeIncidentsTableHeader(const QList<QPair<int, QString>> &columns,
                                        QWidget *parent = nullptr);
    ~OfficeIncidentsTableHeader() override;
};

// The status pill in the status's colour.
class OfficeIncidentsStatusChip final : public OfficeStatusChip
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeIncidentsStatusChip)

public:
    explicit OfficeIncidentsStatusChip(IncidentStatus status, QWidget *parent = nullptr)
        : OfficeStatusChip(StatusChipStyles::of(status), parent)
    { }
    ~OfficeIncidentsStatusChip() override;
};

// Small building blocks of both pages.
namespace OfficeIncidentsText {
QLabel *label(const QString &text, int size, AppWeight::Weight weight, const QColor &color);
QWidget *rule();
QPushButton *outlinedButton(const QString &objectName, const QString &text);
QPushButton *filledButton(const QString &objectName, const QString &text);
QPushButton *textButton(const QString &objectName, const QString &text, const QString &icon = {});
} // namespace OfficeIncidentsText
