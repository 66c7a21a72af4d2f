/*
 * Shows the shift templates in a dialog and sends each change to the template service. reload()
 * starts load(), which stores the answer in m_templates and has render() rebuild the body from
 * that and m_loading. The New button and the row menus both end in handleAction(), which writes
 * through the service and then reloads the list instead of patching it. Two generations guard the
 * waits: m_loads lets only the latest load fill the list, and m_alive stops a create, edit or
 * other change that outlasts the sheet. After a wait, a ticket must be checked before any member
 * is touched.
 */
#include "screens/office/rota/office_shift_templates_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

QLabel *templatesSheetCentred(const QString &text, const char *name)
{
    QLabel *label
        = OfficeFonts::wrappedLabel(text, AppType::body, AppWeight::regular, AppPalette::slate);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Builds the header and scroll area once and then starts the first load; later only the contents
// of m_body are replaced. m_body must be set before reload(), because load() renders before its
// first wait.
OfficeShiftTemplatesSheet::OfficeShiftTemplatesSheet(ShiftTemplateService service,
                                                     ShiftTemplateChoices choices, QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_choices(std::move(choices))
{
    platform::ui::setDialogPresentation(this, platform::ui::DialogPresentation::sheet);
    setObjectName(QStringLiteral("shiftTemplatesSheet"));
    setWindowTitle(QStringLiteral("Shift templates"));
    setAutoFillBackground(true);
    // A sheet over the page: most of its height, between 40 % and 95 % of the window.
    const int windowHeight = parent != nullptr ? parent->window()->height() : 800;
    // Multiplied before divided, since 40 / 100 in integers is 0. A window 800 high gives a
    // minimum of 320, a maximum of 760 and an opening height of 560.
    setMinimumHeight(windowHeight * 40 / 100);
    setMaximumHeight(std::max(windowHeight * 95 / 100, minimumHeight()));
    resize(640, windowHeight * 70 / 100);
    setMinimumWidth(560);

    auto *outer = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Shift templates"));
    title->setObjectName(QStringLiteral("templatesSheetTitleLabel"));
    OfficeFonts::apply(title, AppType::title, AppWeight::bold, AppPalette::ink);
    header->addWidget(title, 1);
    auto *create = new QPushButton(QStringLiteral("New"));
    create->setObjectName(QStringLiteral("templatesNewButton"));
    create->setAccessibleName(QStringLiteral("New template"));
    create->setProperty("variant", QStringLiteral("tonal"));
    create->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::actionBlue));
    // The handler holds its own copy of the ticket and asks it before calling anything on the
    // sheet. Only the destructor advances m_alive, so the ticket serves for the sheet's whole
    // life.
    const platform::Generation::Ticket alive = m_alive.ticket();
    connect(create, &QPushButton::clicked, this, [this, alive] {
        if (alive.isCurrent())
            platform::runDetached(createTemplate(), QStringLiteral("template create"));
    });
    header->addWidget(create);
    auto *close = new QPushButton(QStringLiteral("close"));
    close->setObjectName(QStringLiteral("templatesCloseButton"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setProperty("variant", QStringLiteral("text"));
    close->setFont(AppTheme::iconFont(22));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    outer->addLayout(header);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
    outer->addWidget(divider);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("templatesScroll"));
    // Lets the body grow to the viewport; the stretches render() adds need that spare height to
    // centre a message.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    m_body = OfficeLayouts::column(body);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    reload();
}

// Voids the tickets taken from m_alive, so that createTemplate() or handleAction(), resumed after
// this, returns at its check instead of using a destroyed sheet.
OfficeShiftTemplatesSheet::~OfficeShiftTemplatesSheet()
{
    m_alive.advance();
}

// next() makes this load's ticket the current one, so of two overlapping loads the earlier is
// dropped even when it answers last.
void OfficeShiftTemplatesSheet::reload()
{
    platform::runDetached(load(m_loads.next()), QStringLiteral("templates load"));
}

QCoro::Task<> OfficeShiftTemplatesSheet::load(platform::Generation::Ticket ticket)
{
    m_loading = true;
    render();
    // The call runs on a copy in the coroutine's own frame, which lasts through the wait whatever
    // becomes of m_service.
    ShiftTemplateService service = m_service;
    std::optional<QList<ShiftTemplate>> templates;
    try {
        templates = co_await service.getAllTemplates();
    } catch (const std::exception &) {
        // The body says the list could not be read; the next reload tries again.
    }
    // A newer load has taken over. It clears m_loading and emits loadSettled() itself, so this one
    // leaves both alone.
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    // No value means the read failed, an empty list that there are no templates. A failure also
    // replaces a list read earlier, so the error is shown and not old rows.
    m_templates = templates;
    render();
    Q_EMIT loadSettled();
}

// Shows one of four states, tested in this order: loading, failed, empty, rows. Loading comes
// first because m_templates has no value before the first answer, which would otherwise read as a
// failure.
void OfficeShiftTemplatesSheet::render()
{
    // Deleting a layout item does not delete its widget, so the widget is retired separately.
    // Stretches have none.
    while (QLayoutItem *item = m_body->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    if (m_loading) {
        auto *progress = new QProgressBar;
        progress->setObjectName(QStringLiteral("templatesProgress"));
        // A range of 0 to 0 makes the bar a moving busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setMaximumWidth(200);
        m_body->addStretch(1);
        m_body->addWidget(progress, 0, Qt::AlignCenter);
        m_body->addStretch(1);
        return;
    }
    if (!m_templates) {
        m_body->addStretch(1);
        m_body->addWidget(templatesSheetCentred(QStringLiteral("Unable to load templates."),
                                                "templatesErrorLabel"));
        m_body->addStretch(1);
        return;
    }
    if (m_templates->isEmpty()) {
        m_body->addStretch(1);
        m_body->addWidget(templatesSheetCentred(
            QStringLiteral("No templates yet. Create your first preset."), "templatesEmptyLabel"));
        m_body->addStretch(1);
        return;
    }
    for (const ShiftTemplate &shiftTemplate : std::as_const(*m_templates))
        m_body->addWidget(buildRow(shiftTemplate));
    // Takes up the height left over, so that a few rows stay at the top.
    m_body->addStretch(1);
}

QWidget *OfficeShiftTemplatesSheet::buildRow(const ShiftTemplate &shiftTemplate)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("templateRow"));
    row->setProperty("templateId", shiftTemplate.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(AppSpacing::sm, 6, AppSpacing::sm, 6);
    QLabel *icon = MaterialIcons::label(
        shiftTemplate.active ? QStringLiteral("event_available") : QStringLiteral("event_busy"), 24,
        shiftTemplate.active ? AppPalette::brandBlue : AppPalette::slate);
    icon->setObjectName(shiftTemplate.active ? QStringLiteral("templateActiveIcon")
                                             : QStringLiteral("templateInactiveIcon"));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    auto *name = new QLabel(shiftTemplate.name);
    name->setObjectName(QStringLiteral("templateNameLabel"));
    OfficeFonts::apply(name, 15, AppWeight::semiBold, AppPalette::ink);
    texts->addWidget(name);
    QStringList parts{shiftTemplate.formatTimeRange()};
    // The depot is named only when it is set and its stored name is not empty. An inactive
    // template with depot "North" reads as its time range, then "North · Inactive"; without a
    // depot, the time range, then "Inactive".
    if (shiftTemplate.depotId && shiftTemplate.depotNameSnapshot
        && !shiftTemplate.depotNameSnapshot->isEmpty())
        parts.append(*shiftTemplate.depotNameSnapshot);
    if (!shiftTemplate.active)
        parts.append(QStringLiteral("Inactive"));
    auto *subtitle = new QLabel(parts.join(QStringLiteral(" · ")));
    subtitle->setObjectName(QStringLiteral("templateSubtitleLabel"));
    OfficeFonts::apply(subtitle, AppType::label, AppWeight::regular, AppPalette::slate);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    auto *menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("templateMenuButton"));
    menuButton->setAccessibleName(QStringLiteral("Template actions for ") + shiftTemplate.name);
    // The icon font draws this name as a symbol, so the accessible name carries the words.
    menuButton->setText(QStringLiteral("more_vert"));
    menuButton->setFont(AppTheme::iconFont(20));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("templateMenu"));
    // Each pair is the text shown and the word handleAction() compares with; change the word in
    // both places. The second entry offers the opposite of the present state.
    const QList<std::pair<QString, QString>> entries{
        {QStringLiteral("Edit"), QStringLiteral("edit")},
        shiftTemplate.active ? std::pair{QStringLiteral("Deactivate"), QStringLiteral("deactivate")}
                             : std::pair{QStringLiteral("Reactivate"), QStringLiteral("activate")}};
    const platform::Generation::Ticket alive = m_alive.ticket();
    for (const auto &[label, value] : entries) {
        QAction *action = menu->addAction(label);
        action->setObjectName(QStringLiteral("templateAction_") + value);
        // The handler needs copies: shiftTemplate refers into m_templates, which the next load
        // replaces, and value into the local list of entries.
        const ShiftTemplate target = shiftTemplate;
        const QString chosen = value;
        connect(action, &QAction::triggered, this, [this, alive, chosen, target] {
            if (alive.isCurrent())
                platform::runDetached(handleAction(chosen, target),
                                      QStringLiteral("template action"));
        });
    }
    menuButton->setMenu(menu);
    layout->addWidget(menuButton);
    return row;
}

// Opens the editor with no template and passes the result to handleAction() as a save, so new and
// edited templates share one path for writing, errors and reloading.
QCoro::Task<> OfficeShiftTemplatesSheet::createTemplate()
{
    const platform::Generation::Ticket alive = m_alive.ticket();
    const std::optional<ShiftTemplate> created
        = co_await showShiftTemplateEditorDialog(this, m_choices, std::nullopt);
    if (!created || !alive.isCurrent())
        co_return;
    co_await handleAction(QStringLiteral("save"), *created);
}

// Carries out one menu word; "edit" first asks the editor and then goes on as "save". The
// arguments are taken by value because they must outlast the row whose menu started the call.
QCoro::Task<> OfficeShiftTemplatesSheet::handleAction(QString action, ShiftTemplate shiftTemplate)
{
    const platform::Generation::Ticket alive = m_alive.ticket();
    ShiftTemplate target = shiftTemplate;
    if (action == QLatin1String("edit")) {
        const std::optional<ShiftTemplate> edited
            = co_await showShiftTemplateEditorDialog(this, m_choices, shiftTemplate);
        // Leaving the editor without a result is no change: nothing is written and actionSettled()
        // is not emitted.
        if (!edited || !alive.isCurrent())
            co_return;
        target = *edited;
        action = QStringLiteral("save");
    }
    ShiftTemplateService service = m_service;
    std::optional<QString> failure;
    try {
        if (action == QLatin1String("save"))
            co_await service.saveTemplate(target);
        else if (action == QLatin1String("deactivate"))
            co_await service.deactivateTemplate(target.id);
        else if (action == QLatin1String("activate"))
            co_await service.reactivateTemplate(target.id);
    } catch (const std::exception &error) {
        // Only the text is kept here; it is shown after the ticket check, since window() needs a
        // living sheet.
        failure = UserFacingError::from(error);
    }
    if (!alive.isCurrent())
        co_return;
    // A failed change says why and leaves the list as it was.
    if (failure)
        platform::ui::showTransientMessage(window(), *failure);
    else
        reload();
    // The reloaded list may still be on its way at this point; loadSettled() tells when it is
    // shown.
    Q_EMIT actionSettled();
}

QCoro::Task<> showOfficeShiftTemplatesSheet(QWidget *parent, ShiftTemplateService service,
                                            ShiftTemplateChoices choices)
{
    if (parent == nullptr)
        co_return;
    // The parent owns the sheet and may destroy it while it is open. The QPointer then becomes
    // null, and the deleteLater() below is skipped.
    QPointer<OfficeShiftTemplatesSheet> sheet(
        new OfficeShiftTemplatesSheet(std::move(service), std::move(choices), parent));
    co_await platform::ui::openAndAwait(sheet.data());
    if (sheet)
        sheet->deleteLater();
}
