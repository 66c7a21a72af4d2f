#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "widgets/office_reports/office_report_blocks.h"

class QVBoxLayout;

// The part of a report page that shows one load of its period: the loading card while the page
// reads, the failure card when the read fails, else the report as the page lays it out. It owns
// the report's form: a report's entries are a table where the frame is wide, rows on a card where
// it is narrow, and the smaller rows of the compact frame on a phone. The page hands a builder for
// each form and never decides itself, so every report page changes form at the same width; when a
// new width moves the shown report into another form, the area lays it out again.
class OfficeReportArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeReportArea)

public:
    enum class Form { wide, narrow, compact };
    enum class State { loading, failed, report };

    struct Options
    {
        QString name;
        // Beside the spinner while a load is under way.
        QString loadingText;
        // Before the failure's display text when a load fails.
        QString failurePrefix;
        // The shown report laid out in the area's form, anew each time the form changes.
        std::function<QWidget *()> report;
    };

    // The entries of a loaded report in the area's form.
    struct Entries
    {
        // No entry to show: the empty card stands in their place.
        bool none = false;
        QString emptyIcon;
        QString emptyText;
        // The wide form. None: rows in every form.
        std::function<QWidget *()> table{};
        // The narrow and compact forms: one row each; the area makes them compact on a phone.
        std::function<QList<OfficeReportDataRow::Options>()> rows{};
        // The rows' name; empty: the row's own.
        QString rowName{};
        // The card's name; empty: the card's own.
        QString listName{};
    };

    explicit OfficeReportArea(Options options, QWidget *parent = nullptr);
    ~OfficeReportArea() override;

    // Wide with desktop chrome (the frame's, else the window's width rule); else compact where
    // the window is phone-sized, narrow otherwise.
    static Form formFor(const QWidget *widget);
    Form form() const { return formFor(this); }
    State state() const { return m_state; }

    void showLoading();
    void showFailure(const QString &detail);
    // Lays out the report the page now holds, through its builder.
    void showReport();

    // The report's entries in the area's form, or the empty card.
    QWidget *entries(Entries entries) const;
    // A loaded report's parts one under another, spacing apart, in a widget of the name.
    static QWidget *stack(const QString &name, const QList<QWidget *> &parts, int spacing = 16);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fill(QWidget *content);

    Options m_options;
    QVBoxLayout *m_layout = nullptr;
    State m_state = State::loading;
    Form m_shownForm = Form::wide;
};
