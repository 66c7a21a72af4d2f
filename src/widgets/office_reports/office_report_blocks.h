#pragma once

#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "widgets/surface_cards.h"

class QComboBox;
class QLabel;

// The small views every office report page is built from. They take plain values and callbacks
// and hold no state of their own: a page rebuilds them when what they show changes.

// One headline figure: an optional icon, the label, the value large, an optional caption. With
// a tap callback the whole tile is a control (click, Return or Space) with a chevron.
class OfficeReportKpiTile final : public SurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportKpiTile)

public:
    struct Options
    {
        QString label;
        QString value;
        std::optional<QString> caption{};
        std::optional<QString> icon{};
        std::function<void()> onTap{};
        bool prominent = false;
    };

    explicit OfficeReportKpiTile(Options options, QWidget *parent = nullptr);
    ~OfficeReportKpiTile() override;

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    QString caption() const { return m_caption; }
    bool isTappable() const { return static_cast<bool>(m_onTap); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_label;
    QString m_value;
    QString m_caption;
    std::function<void()> m_onTap;
};

// The filter controls of a page side by side on a card, wrapping when they do not fit.
class OfficeReportFilterBar final : public SurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportFilterBar)

public:
    explicit OfficeReportFilterBar(const QList<QWidget *> &filters, QWidget *parent = nullptr);
    ~OfficeReportFilterBar() override;
};

// The widget behind OfficeReportFilterDropdown: a captioned combo box of texts that reports the
// index chosen by the user. 220 wide, narrower only when the space is.
class OfficeReportFilterField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportFilterField)

public:
    OfficeReportFilterField(const QString &label, const QStringList &texts, int currentIndex,
                            std::function<void(int index)> chosen, QWidget *parent = nullptr);
    ~OfficeReportFilterField() override;

    static constexpr int preferredWidth = 220;

    QComboBox *comboBox() const { return m_combo; }
    QSize sizeHint() const override;

private:
    QComboBox *m_combo;
};

// A report filter over a value that may be none: the first item, "All …", stands for none and
// clears the filter. Builds the one combo-box widget above; the values stay in its callback.
template <typename T> class OfficeReportFilterDropdown
{
public:
    using Item = QPair<T, QString>;

    static OfficeReportFilterField *create(const QString &label, const QString &allText,
                                           const std::optional<T> &current,
                                           const QList<Item> &items,
                                           std::function<void(std::optional<T>)> changed,
                                           QWidget *parent = nullptr)
    {
        QStringList texts{allText};
        QList<T> values;
        int currentIndex = 0;
        for (const Item &item : items) {
            if (current && item.first == *current)
                currentIndex = int(values.size()) + 1;
            values.append(item.first);
            texts.append(item.second);
        }
        return new OfficeReportFilterField(
            label, texts, currentIndex,
            [values, changed = std::move(changed)](int index) {
                changed(index <= 0 ? std::nullopt : std::optional<T>(values.value(index - 1)));
            },
            parent);
    }
};

// Rows one under another on a card, a thin divider between consecutive ones.
class OfficeReportListSurface final : public SurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportListSurface)

public:
    explicit OfficeReportListSurface(const QList<QWidget *> &rows, QWidget *parent = nullptr);
    ~OfficeReportListSurface() override;
};

// One list row: the title bold, the subtitle grey under it (it may hold line breaks), an
// optional trailing view. With a tap callback the row is a control.
class OfficeReportDataRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportDataRow)

public:
    struct Options
    {
        QString title;
        QString subtitle{};
        QWidget *trailing = nullptr;
        std::function<void()> onTap{};
        bool compact = false;
    };

    explicit OfficeReportDataRow(Options options, QWidget *parent = nullptr);
    ~OfficeReportDataRow() override;

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    // The phone's smaller row: tighter and a point smaller.
    bool isCompact() const { return m_compact; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_title;
    QString m_subtitle;
    std::function<void()> m_onTap;
    bool m_compact = false;
};

// The tinted heading band of a report table: one bold grey heading per (weight, text) column.
class OfficeReportTableHeader final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportTableHeader)

public:
    explicit OfficeReportTableHeader(const QList<QPair<int, QString>> &columns,
                                     QWidget *parent = nullptr);
    ~OfficeReportTableHeader() override;
};

// One table cell: its weight of the row's width, the content left-aligned and centred
// vertically. A row is a horizontal run of these with the header's weights.
class OfficeReportTableCell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportTableCell)

public:
    OfficeReportTableCell(int weight, QWidget *content, QWidget *parent = nullptr);
    ~OfficeReportTableCell() override;

    int weight() const { return m_weight; }

private:
    int m_weight;
};

// One table row: a run of cells, the whole row a control when a tap callback is given.
class OfficeReportTableRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportTableRow)

public:
    OfficeReportTableRow(const QList<OfficeReportTableCell *> &cells, std::function<void()> onTap,
                         QWidget *parent = nullptr);
    ~OfficeReportTableRow() override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onTap;
};

// A tinted card with an information icon and the text beside it.
class OfficeReportDisclaimer final : public SurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportDisclaimer)

public:
    explicit OfficeReportDisclaimer(const QString &text, QWidget *parent = nullptr);
    ~OfficeReportDisclaimer() override;
};

// One label-and-value line of a report dialog: the label in a narrow grey column.
class OfficeReportFact final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportFact)

public:
    OfficeReportFact(const QString &label, const QString &value, QWidget *parent = nullptr);
    ~OfficeReportFact() override;
};
