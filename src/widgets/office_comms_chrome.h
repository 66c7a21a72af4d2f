#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include "comms/announcement.h"
#include "widgets/elided_label.h"
#include "widgets/status_chips.h"

// The chrome of the communications pages (announcements, notification settings): a page header,
// titled sections, label and value rows, counter tiles and the announcement status pill.

// A rounded office card with a bold title over a thin rule, then the child inset by the padding.
class OfficeCommsSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeCommsSection)

public:
    OfficeCommsSection(const QString &title, QWidget *child, QMargins padding = {},
                       QWidget *parent = nullptr);
    ~OfficeCommsSection() override;

    QString title() const { return m_title; }
    QWidget *child() const { return m_child; }

private:
    QString m_title;
    QWidget *m_child;
};

// A label in a fixed 110-pixel column beside its value, both top-aligned; a thin rule under the
// row with the divider flag.
class OfficeCommsFactRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeCommsFactRow)

public:
    static constexpr int labelWidth = 110;

    OfficeCommsFactRow(const QString &label, const QString &value, bool divider,
                       bool compact = false, QWidget *parent = nullptr);
    ~OfficeCommsFactRow() override;

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    bool hasDivider() const { return m_divider; }

private:
    QString m_label;
    QString m_value;
    bool m_divider;
};

// A counter: the count large and bold over its label (two lines at most). Selected, it is
// tinted brand blue with a brand-blue border and label. The whole tile is one button.
class OfficeCommsKpiTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeCommsKpiTile)

public:
    OfficeCommsKpiTile(const QString &label, int count, bool selected, QWidget *parent = nullptr);
    ~OfficeCommsKpiTile() override;

    QString label() const { return m_label; }
    int count() const { return m_count; }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_label;
    int m_count;
    bool m_selected;
    QLabel *m_labelText;
};

// The status and colour of a publication status as a status chip.
StatusChipStyle announcementStatusChipStyle(AnnouncementPublicationStatus status);

// The pill of an announcement's publication status, in the status colour.
class AnnouncementStatusChip final : public OfficeStatusChip
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnnouncementStatusChip)

public:
    explicit AnnouncementStatusChip(AnnouncementPublicationStatus status,
                                    QWidget *parent = nullptr);
    ~AnnouncementStatusChip() override;

    AnnouncementPublicationStatus status() const { return m_status; }

private:
    AnnouncementPublicationStatus m_status;
};

// A thin rule in the line colour, as the comms rows draw under themselves.
QWidget *officeCommsDivider();

// One line of text cut with an ellipsis to the width its row shares out to it.
class OfficeCommsElidedLabel final : public ElidedLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeCommsElidedLabel)

public:
    explicit OfficeCommsElidedLabel(const QString &text, QWidget *parent = nullptr);
    ~OfficeCommsElidedLabel() override;
};

// The font and colour of a label; the colour goes in the label's own style sheet, which the
// application's style sheet does not override as it does the palette.
void officeCommsStyleText(QLabel *label, int pixelSize, QFont::Weight weight, const QColor &color);
