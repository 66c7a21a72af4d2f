/*
 * Keeps one widget at a time in a column without margins: a loading card, a failure card or
 * whatever the report builder returns. Each switch records the state first and then hands the new
 * widget to fill(), which retires the old one. The builder can call entries(), which picks a table
 * or rows from the current form. showReport() remembers that form, so a resize builds the report
 * again only when the form has changed.
 */
#include "widgets/office_reports/office_report_area.h"

#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/office_dashboard_layout.h"
#include "app/ui/app_theme.h"
#include "platform/ui/retire_widget.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"

OfficeReportArea::OfficeReportArea(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(m_options.name);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(AppSpacing::lg);
    showLoading();
}

OfficeReportArea::~OfficeReportArea() = default;

OfficeReportArea::Form OfficeReportArea::formFor(const QWidget *widget)
{
    if (OfficeShellScope::useDesktopChrome(widget))
        return Form::wide;
    const int windowWidth = widget != nullptr ? widget->window()->width() : 0;
    return OfficeDashboardLayout::isPhoneLayout(windowWidth) ? Form::compact : Form::narrow;
}

void OfficeReportArea::showLoading()
{
    m_state = State::loading;
    fill(new AsyncStateCard(QStringLiteral("hourglass_empty"), m_options.loadingText, true));
}

void OfficeReportArea::showFailure(const QString &detail)
{
    m_state = State::failed;
    fill(new AsyncStateCard(QStringLiteral("error_outline"), m_options.failurePrefix + detail));
}

void OfficeReportArea::showReport()
{
    // The form is stored before the builder runs, so a later resize compares against the form this
    // layout was made for. Without a builder the area is left empty.
    m_state = State::report;
    m_shownForm = form();
    fill(m_options.report ? m_options.report() : nullptr);
}

// The empty card wins over both builders, and a wide area without a table builder falls through to
// rows.
QWidget *OfficeReportArea::entries(Entries entries) const
{
    if (entries.none)
        return new AsyncStateCard(entries.emptyIcon, entries.emptyText);
    const Form current = form();
    if (entries.table && current == Form::wide)
        return entries.table();
    QList<OfficeReportDataRow::Options> specs;
    if (entries.rows)
        specs = entries.rows();
    QList<QWidget *> rows;
    for (OfficeReportDataRow::Options &options : specs) {
        // Overwrites whatever the page's builder set, so the row size follows the area alone.
        options.compact = current == Form::compact;
        auto *row = new OfficeReportDataRow(std::move(options));
        if (!entries.rowName.isEmpty())
            row->setObjectName(entries.rowName);
        rows.append(row);
    }
    auto *list = new OfficeReportListSurface(rows);
    if (!entries.listName.isEmpty())
        list->setObjectName(entries.listName);
    return list;
}

QWidget *OfficeReportArea::stack(const QString &name, const QList<QWidget *> &parts, int spacing)
{
    auto *content = new QWidget;
    content->setObjectName(name);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *part : parts)
        layout->addWidget(part);
    return content;
}

void OfficeReportArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The window's width is what decides; the area's own follows it.
    if (m_state == State::report && form() != m_shownForm)
        showReport();
}

void OfficeReportArea::fill(QWidget *content)
{
    // takeAt() gives up the layout item but leaves its widget alive, so the two are disposed of
    // separately, the widget first while the item can still name it.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        platform::ui::retireWidget(item->widget());
        delete item;
    }
    if (content != nullptr)
        m_layout->addWidget(content);
}
