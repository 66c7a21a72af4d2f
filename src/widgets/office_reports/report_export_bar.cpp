/*
 * Builds a row of export buttons from the callbacks it is given and switches the whole row between
 * idle and busy. The constructor collects the buttons, lays them out in that order and applies the
 * first busy state through setBusy(), the same path later changes take. A click goes straight to
 * its callback and does not make the bar busy; that is left to the owner.
 */
#include "widgets/office_reports/report_export_bar.h"

#include <QPixmap>
#include <QPushButton>

#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_style.h"

namespace report_export_bar_detail {

// The callback is copied into the connection, so it does not depend on the caller's Options
// staying alive. An empty callback makes the click do nothing, which matters for the CSV button,
// as it is made without checking for one.
QPushButton *exportButton(const QString &text, const QString &icon, const QString &name,
                          const std::function<void()> &onClick, QWidget *context)
{
    auto *button = new QPushButton(MaterialIcons::icon(icon, 18, AppPalette::brandBlue), text);
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setAccessibleName(text);
    QObject::connect(button, &QPushButton::clicked, context, [onClick] {
        if (onClick)
            onClick();
    });
    return button;
}

} // namespace report_export_bar_detail

ReportExportBar::ReportExportBar(Options options, QWidget *parent)
    : QWidget(parent)
{
    namespace rebd = report_export_bar_detail;
    setObjectName(QStringLiteral("reportExportBar"));
    auto *flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Must exist before setBusy() runs, since that uses m_csv without a null check.
    m_csv = rebd::exportButton(QStringLiteral("Download CSV"), QStringLiteral("table_chart"),
                               QStringLiteral("downloadCsvButton"), options.onCsv, this);
    m_buttons.append(m_csv);
    if (options.onPdf)
        m_buttons.append(
            rebd::exportButton(QStringLiteral("Download PDF"), QStringLiteral("picture_as_pdf"),
                               QStringLiteral("downloadPdfButton"), options.onPdf, this));
    if (options.onPrint)
        m_buttons.append(rebd::exportButton(QStringLiteral("Print PDF"), QStringLiteral("print"),
                                            QStringLiteral("printPdfButton"), options.onPrint,
                                            this));
    for (QPushButton *button : m_buttons)
        flow->addWidget(button);
    // Comes last because it reaches the buttons through m_buttons; one appended later would miss
    // the initial state.
    setBusy(options.busy);
}

ReportExportBar::~ReportExportBar() = default;

void ReportExportBar::setBusy(bool busy)
{
    m_busy = busy;
    for (QPushButton *button : m_buttons)
        button->setEnabled(!busy);
    // Acts only on a real change: a repeated busy call finds the spinner there and adds no other.
    if (busy && m_spinner == nullptr) {
        // A blank icon keeps the icon's room, where the spinner sits.
        QPixmap blank(18, 18);
        blank.fill(Qt::transparent);
        m_csv->setIcon(QIcon(blank));
        m_spinner = new ProgressSpinner(16, 2, AppPalette::brandBlue, m_csv);
        m_spinner->setObjectName(QStringLiteral("exportBusySpinner"));
        // With a size hint 36 high, y is (36 - 16) / 2 = 10.
        m_spinner->move(12, (m_csv->sizeHint().height() - 16) / 2);
        m_spinner->show();
    } else if (!busy && m_spinner != nullptr) {
        delete m_spinner;
        m_spinner = nullptr;
        // Has to match the icon the constructor gives this button; name, size and colour are
        // written out in both places.
        m_csv->setIcon(
            MaterialIcons::icon(QStringLiteral("table_chart"), 18, AppPalette::brandBlue));
    }
}
