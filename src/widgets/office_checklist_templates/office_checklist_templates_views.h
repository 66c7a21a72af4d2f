#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

class QBoxLayout;
class QCheckBox;

// The small views the checklist-template list and editor share.

// The office card surface, corner radius 20 and no inner spacing, holding the child.
QWidget *officeChecklistTemplatesSurface(QWidget *child, QWidget *parent = nullptr);

// One row of grey semibold column labels in proportional columns, a thin line under it.
QWidget *officeChecklistTemplatesTableHeader(const QList<std::pair<int, QString>> &columns,
                                             QWidget *parent = nullptr);

// A thin line between rows.
QWidget *officeChecklistTemplatesDivider(QWidget *parent = nullptr);

// The office card with a bold title, the grey subtitle under it when given, a line, then the
// child across the full width.
QWidget *officeChecklistTemplatesSection(const QString &title, const QString &subtitle,
                                         QWidget *child, QWidget *parent = nullptr);

// A grey semibold label in a column 140 wide and, beside it, the value text or the value view.
QWidget *officeChecklistTemplatesFactRow(const QString &label, const QString &value, bool divider,
                                         bool compact, QWidget *valueView = nullptr,
                                         QWidget *parent = nullptr);

// A title across the row and a switch at its end; with no handler the switch is disabled and
// the title grey.
class OfficeChecklistTemplatesSwitchRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeChecklistTemplatesSwitchRow)

public:
    OfficeChecklistTemplatesSwitchRow(const QString &title, bool value,
                                      std::function<void(bool)> onChanged, bool divider,
                                      bool compact, QWidget *parent = nullptr);
    ~OfficeChecklistTemplatesSwitchRow() override;

    QCheckBox *toggle() const { return m_toggle; }

private:
    QCheckBox *m_toggle;
};

// A small rounded pill with the text in the colour, on its tint.
class OfficeChecklistTemplatesChip final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeChecklistTemplatesChip)

public:
    OfficeChecklistTemplatesChip(const QString &text, const QColor &color,
                                 QWidget *parent = nullptr);
    ~OfficeChecklistTemplatesChip() override;

    QColor color() const { return m_color; }

private:
    QColor m_color;
};

// The office page header with the title, the subtitle and the action buttons.
QWidget *officeChecklistTemplatesPageHeader(const QString &title, const QString &subtitle,
                                            const QList<QWidget *> &actions, bool compact,
                                            bool notDesktop, QWidget *parent = nullptr);

// The details section in a left column 320 wide and the items section filling the rest, 12
// apart, aligned at the top; where that leaves the items too little, the two one under the other.
class ChecklistTemplatesColumns final : public QWidget
{
    Q_DISABLE_COPY_MOVE(ChecklistTemplatesColumns)

public:
    static constexpr int detailsWidth = 320;
    // The details column, the gap and room for an item card's title and switches.
    static constexpr int sideBySideFrom = 720;

    ChecklistTemplatesColumns(QWidget *details, QWidget *items, QWidget *parent = nullptr);

    bool sideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    QWidget *m_details;
    QBoxLayout *m_layout;
    bool m_arranged = false;
    bool m_sideBySide = false;
};

QWidget *officeChecklistTemplatesDesktopColumns(QWidget *details, QWidget *items,
                                                QWidget *parent = nullptr);
