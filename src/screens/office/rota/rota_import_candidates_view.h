#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QListView>
#include <QRect>
#include <QStyledItemDelegate>

class QStyle;
#include <memory>

#include "rota/rota_spreadsheet_matcher.h"
#include "time/company_clock.h"

// The candidates of a rota import as rows of a list: a workbook holds up to the decoder's
// 20,000 rows, so the review draws only the rows in sight and measures a row by what it holds,
// not by widgets of its own. Ticking and unticking change the shared candidates' selected flags
// in place.
class RotaImportCandidatesModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RotaImportCandidatesModel)

public:
    // The day and times line: the start day, a space and the schedule.
    static constexpr int whenRole = Qt::UserRole + 1;
    // The row's problems joined by single spaces; empty for a ready row.
    static constexpr int issuesRole = Qt::UserRole + 2;

    RotaImportCandidatesModel(CompanyClock clock,
                              std::shared_ptr<QList<RotaSpreadsheetCandidate>> candidates,
                              QObject *parent = nullptr);
    ~RotaImportCandidatesModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The ticked rows without problems.
    int selectedCount() const { return m_selected; }

Q_SIGNALS:
    void selectedCountChanged(int count);

private:
    const QString &issuesText(int row) const;

    CompanyClock m_clock;
    std::shared_ptr<QList<RotaSpreadsheetCandidate>> m_rows;
    mutable QList<QString> m_issueTexts;
    int m_selected = 0;
};

// Draws a candidate as the review shows it: the tick box, the summary, the day and times and,
// for a blocked row, its problems in red, wrapped. A click on the box or Space on the current
// row ticks or unticks a ready row; a blocked row's box stays unticked and greyed.
class RotaImportCandidateDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RotaImportCandidateDelegate)

public:
    explicit RotaImportCandidateDelegate(QObject *parent = nullptr);
    ~RotaImportCandidateDelegate() override;

    // Where, inside a row drawn in the view, the tick box takes a click.
    static QRect checkBoxRect(const QRect &row, const QWidget *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    struct Metrics
    {
        const QWidget *view = nullptr;
        int viewWidth = -1;
        const QStyle *style = nullptr;
        QSize box;
        int textLeft = 0;
        int textWidth = 0;
    };

    const Metrics &metrics(const QWidget *view) const;
    int issuesHeight(const QString &issues, int width) const;

    mutable Metrics m_metrics;

    // Problems repeat across a sheet ("This shift is already on the rota."): each text is
    // wrapped once per width.
    mutable QHash<QString, int> m_issueHeights;
    mutable int m_issueHeightsWidth = -1;
};

// The list the review shows the candidates in: it asks for the height of its first rows, up to
// a bound, so that a short sheet opens a short review and a long one takes the room its window
// gives; beyond that it scrolls.
class RotaImportCandidateList final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RotaImportCandidateList)

public:
    explicit RotaImportCandidateList(QWidget *parent = nullptr);
    ~RotaImportCandidateList() override;

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
