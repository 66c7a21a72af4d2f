/*
 * Builds and runs the sheet for one maintenance schedule, redrawing its whole body from member
 * state after a change. The constructor lays out the fixed frame, renders once and starts a
 * detached load; the provider label and the history arrive later and cause further renders. Edit
 * and complete go through their own dialogs and then fetch the item again, while archive and
 * restore take the item the service returns. The member coroutines hold a copy of m_alive and
 * check it once they resume, because the sheet may be gone by then. The free function at the end
 * opens the sheet, waits until it closes and reports whether something was changed.
 */
#include "screens/office/maintenance/maintenance_item_detail_sheet.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/maintenance_status_badge.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

// A pill in the colour, with the glyph of the icon before the text when one is named.
QWidget *detailSheetChip(const QString &text, const QColor &color, const QString &icon = {})
{
    // The style rule below selects the frame by its object name. A bare border rule would also
    // reach the labels inside, since a QLabel is itself a QFrame.
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("maintenanceSheetChip"));
    chip->setAccessibleName(text);
    chip->setStyleSheet(
        QStringLiteral("#maintenanceSheetChip { border: 1px solid %1; border-radius: 10px; }")
            .arg(color.name()));
    auto *line = new QHBoxLayout(chip);
    line->setContentsMargins(AppSpacing::sm, AppSpacing::xxs, AppSpacing::sm, AppSpacing::xxs);
    line->setSpacing(AppSpacing::xs);
    if (!icon.isEmpty()) {
        QLabel *glyph = MaterialIcons::label(icon, 14, color);
        glyph->setObjectName(QStringLiteral("maintenanceSheetChipIcon"));
        line->addWidget(glyph);
    }
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("maintenanceSheetChipText"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    line->addWidget(label);
    return chip;
}

// Decides which completion list is read: PMI completions are asked for by vehicle and have to be
// matched to the item, the others are asked for by item id.
bool detailSheetIsPmi(const VehicleMaintenanceItem &item)
{
    return item.scheduleType == MaintenanceScheduleType::preventativeMaintenanceInspection;
}

} // namespace

// The first ten characters of the ISO 8601 text are the day: 2025-03-03T00:00:00 becomes
// "2025-03-03".
QString MaintenanceItemDetailSheet::formatDate(const std::optional<platform::DateTime> &value)
{
    return value ? value->toIso8601String().left(10) : QStringLiteral("—");
}

// A mileage of 0 is a value and reads "0 miles"; a missing one gives the dash.
QString MaintenanceItemDetailSheet::formatMileage(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) + QStringLiteral(" miles") : QStringLiteral("—");
}

// The dialogs object is kept as a reference and has to outlive the sheet. The other arguments are
// moved into members, so the body below reads the members and no longer the parameters.
MaintenanceItemDetailSheet::MaintenanceItemDetailSheet(platform::ui::Dialogs &dialogs,
                                                       VehicleMaintenanceItem item,
                                                       MaintenanceDialogServices services,
                                                       QString vehicleLabel, QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_item(std::move(item))
    , m_services(std::move(services))
    , m_vehicleLabel(std::move(vehicleLabel))
{
    platform::ui::setDialogPresentation(this, platform::ui::DialogPresentation::sheet);
    // Opens at 72 % of the window whatever it holds; its handle drags it from 45 % to 95 %.
    platform::ui::setSheetHeights(this, 0.72, 0.45, 0.95);
    setObjectName(QStringLiteral("maintenanceItemDetailSheet"));
    setWindowTitle(m_item.title);
    resize(560, 640);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    // This layout stays for the life of the sheet. render() swaps the one body widget in it, so
    // the scroll area and the Close button are built once.
    m_content = new QVBoxLayout(holder);
    m_content->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("maintenanceSheetClose"));
    close->setProperty("variant", QStringLiteral("text"));
    // The result code carries no meaning here: whoever opened the sheet asks changed() instead.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    closeRow->addWidget(close);
    outer->addLayout(closeRow);
    // Rendered before anything is loaded, so the item shows at once, with a dash for the provider
    // until resolveProviderLabel() has found one.
    render();
    platform::runDetached(loadProviders(), QStringLiteral("maintenance sheet providers"));
}

// The flag is shared with the copies held by suspended coroutines. Turning it false tells them,
// when they resume, to leave the members alone.
MaintenanceItemDetailSheet::~MaintenanceItemDetailSheet()
{
    *m_alive = false;
}

// Builds the body anew from the members, so a change of state shows only after another call.
// Pointers to widgets made here must not be kept, because the next call replaces them.
void MaintenanceItemDetailSheet::render()
{
    // The old body can hold the very button whose click is being handled, as when the history is
    // toggled, so it goes to retireWidget() instead of being deleted on the spot.
    if (m_body != nullptr)
        platform::ui::retireWidget(m_body);
    m_body = new QWidget;
    auto *layout = OfficeLayouts::column(m_body, 10);

    auto *title = new QLabel(m_item.title);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("maintenanceSheetTitle"));
    title->setProperty("textStyle", QStringLiteral("headline"));
    layout->addWidget(title);
    auto *vehicle = new QLabel(m_vehicleLabel);
    vehicle->setTextFormat(Qt::PlainText);
    vehicle->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {slate};")));
    layout->addWidget(vehicle);

    auto *chips = new QHBoxLayout;
    chips->addWidget(
        detailSheetChip(MaintenanceScheduleTypeX::label(m_item.scheduleType), AppPalette::ink));
    // A completed schedule is green here whatever colour the badge would give it; the other
    // statuses take the badge's colour.
    const QColor statusColor = m_item.status == VehicleMaintenanceStatus::completed
        ? AppPalette::green
        : MaintenanceStatusBadge::colorOf(m_item.status);
    chips->addWidget(detailSheetChip(MaintenanceStatusBadge::labelOf(m_item.status), statusColor));
    // Blocking and advisory are tested separately, so both chips can stand side by side.
    if (m_item.hasBlockingIndicator())
        chips->addWidget(
            detailSheetChip(QStringLiteral("Blocking"), AppPalette::red, QStringLiteral("block")));
    if (m_item.hasAdvisoryIndicator())
        chips->addWidget(
            detailSheetChip(QStringLiteral("Advisory"), AppPalette::amber, QStringLiteral("info")));
    if (m_item.archivedAt)
        chips->addWidget(detailSheetChip(QStringLiteral("Archived"), AppPalette::slate));
    chips->addStretch(1);
    layout->addLayout(chips);

    auto *details = new QGridLayout;
    int row = 0;
    // Captures the grid and the row counter by reference and so must not outlive this render. The
    // value labels share one object name; the "field" property tells them apart by their row's
    // label.
    const auto addRow = [&](const QString &label, const QString &value) {
        auto *name = new QLabel(label);
        name->setTextFormat(Qt::PlainText);
        name->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {slate};")));
        auto *text = new QLabel(value);
        text->setTextFormat(Qt::PlainText);
        text->setObjectName(QStringLiteral("maintenanceSheetValue"));
        text->setProperty("field", label);
        text->setWordWrap(true);
        details->addWidget(name, row, 0);
        details->addWidget(text, row, 1);
        ++row;
    };
    addRow(QStringLiteral("Next due date"), formatDate(m_item.nextDueDate));
    // The next due mileage wins and the older field fills in: with none in nextDueMileage and
    // 15000 in mileageDue the row reads "15000 miles".
    addRow(QStringLiteral("Next due mileage"),
           formatMileage(m_item.nextDueMileage ? m_item.nextDueMileage : m_item.mileageDue));
    addRow(QStringLiteral("Last completed date"), formatDate(m_item.lastCompletedDate));
    addRow(QStringLiteral("Last completed mileage"), formatMileage(m_item.mileageAtLastCompletion));
    addRow(QStringLiteral("Provider"), m_providerLabel.value_or(QStringLiteral("—")));
    if (m_item.statusDetail && !m_item.statusDetail->isEmpty())
        addRow(QStringLiteral("Status detail"), *m_item.statusDetail);
    if (m_item.notes && !m_item.notes->isEmpty())
        addRow(QStringLiteral("Notes"), *m_item.notes);
    details->setColumnStretch(1, 1);
    layout->addLayout(details);

    // The four actions wrap onto a second line where the sheet is narrow: in one row a phone
    // cut them to "t sched" and "omplet" and scrolled the sheet sideways.
    auto *actionsRow = new QWidget;
    actionsRow->setObjectName(QStringLiteral("maintenanceSheetActions"));
    auto *actions = new FlowLayout(actionsRow, 8, 8);
    // A null variant means the main button, which gets a white icon; the named variants get a blue
    // one. The sheet is the connection's context, so the handler ends with it.
    const auto action = [&](const QString &label, const char *name, const char *variant,
                            const QString &icon, bool enabled, auto run) {
        auto *button = new QPushButton(label);
        button->setObjectName(QString::fromLatin1(name));
        if (variant != nullptr)
            button->setProperty("variant", QString::fromLatin1(variant));
        if (!icon.isEmpty())
            button->setIcon(MaterialIcons::icon(
                icon, 18, variant == nullptr ? AppPalette::white : AppPalette::brandBlue));
        // While an archive or restore is running all four buttons are off, so no second action can
        // start from them on an item about to be replaced.
        button->setEnabled(enabled && !m_busy);
        connect(button, &QPushButton::clicked, this, run);
        actions->addWidget(button);
    };
    action(QStringLiteral("Edit schedule"), "maintenanceSheetEdit", nullptr, QStringLiteral("edit"),
           true, [this] { platform::runDetached(edit(), QStringLiteral("edit schedule")); });
    action(QStringLiteral("Complete"), "maintenanceSheetComplete", "tonal", QStringLiteral("check"),
           !m_item.archivedAt.has_value(),
           [this] { platform::runDetached(complete(), QStringLiteral("complete schedule")); });
    // Both the label here and the direction taken in toggleArchive() follow archivedAt, so they
    // agree as long as m_item is current.
    action(m_item.archivedAt ? QStringLiteral("Restore") : QStringLiteral("Archive"),
           "maintenanceSheetArchive", "outlined", QString(), true, [this] {
               // Detached, so a failure clears busy and goes to the uncaught handler.
               platform::runDetached(toggleArchive(), QStringLiteral("archive schedule"));
           });
    action(m_historyShown ? QStringLiteral("Hide history") : QStringLiteral("View history"),
           "maintenanceSheetHistory", "text", QString(), true, [this] { toggleHistory(); });
    layout->addWidget(actionsRow);

    if (m_historyShown) {
        auto *history = new QVBoxLayout;
        history->setSpacing(6);
        const auto line = [&](const QString &text, const char *style) {
            auto *label = new QLabel(text);
            label->setTextFormat(Qt::PlainText);
            label->setObjectName(QStringLiteral("maintenanceHistoryLine"));
            label->setWordWrap(true);
            if (style != nullptr)
                label->setStyleSheet(QString::fromLatin1(style));
            history->addWidget(label);
        };
        // The order of the tests matters: a running load shows the spinner first, then a failure
        // is shown, then the empty text, then the entries.
        if (m_historyLoading) {
            auto *spinner = new ProgressSpinner(20, 2, AppPalette::brandBlue);
            spinner->setObjectName(QStringLiteral("maintenanceHistorySpinner"));
            history->addWidget(spinner, 0, Qt::AlignLeft);
        } else if (m_historyFailure) {
            line(*m_historyFailure, "color: #DC2626;");
        } else if (m_history && m_history->isEmpty()) {
            line(QStringLiteral("No completion history yet."), "color: #6B7280;");
        } else if (m_history) {
            for (const MaintenanceHistoryEntry &entry : *m_history) {
                // Missing parts drop out together with their separator: with an odometer of 15000
                // and no result the line reads "2025-03-03 · 15000 miles".
                QStringList parts{entry.date.toIso8601String().left(10)};
                if (entry.odometer)
                    parts.append(QString::number(*entry.odometer) + QStringLiteral(" miles"));
                if (!entry.result.isEmpty())
                    parts.append(entry.result);
                line(parts.join(QStringLiteral(" · ")), "font-weight: 600;");
                // One second line at most: advisories win, and the notes stand in when there are
                // none or they are empty.
                const QString second = entry.advisories && !entry.advisories->isEmpty()
                    ? *entry.advisories
                    : entry.notes.value_or(QString());
                if (!second.isEmpty())
                    line(second, "color: #6B7280;");
            }
        }
        layout->addLayout(history);
    }
    layout->addStretch(1);
    m_content->addWidget(m_body);
}

// A failing provider list is not caught here: it ends the task before the label is resolved and
// goes to the detached runner. Completing a schedule before the list has arrived passes an empty
// one, and the completion dialog then fetches its own.
QCoro::Task<> MaintenanceItemDetailSheet::loadProviders()
{
    // Taken before the first suspension: afterwards this object may be destroyed, and then neither
    // m_alive nor m_services may be read through it.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    QList<ExternalRepairProvider> providers = co_await service->listProviders(false, std::nullopt);
    if (!*alive)
        co_return;
    m_providers = std::move(providers);
    co_await resolveProviderLabel();
}

// Finds the provider named on a completion of this item and turns its id into a company name. It
// needs m_providers, so loadProviders() fills that list first.
QCoro::Task<> MaintenanceItemDetailSheet::resolveProviderLabel()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    const VehicleMaintenanceItem item = m_item;
    std::optional<QString> providerId;
    try {
        if (detailSheetIsPmi(item)) {
            const auto completions = co_await service->listPmiCompletions(20, item.vehicleId);
            // The vehicle may have other PMI schedules whose records are mixed in. The first
            // record that belongs to this item decides, even if it names no provider.
            for (const PmiCompletionRecord &record : completions) {
                if (record.maintenanceItemId == item.id) {
                    providerId = record.externalProviderId;
                    break;
                }
            }
        } else {
            const auto completions = co_await service->listMaintenanceCompletions(1, item.id);
            if (!completions.isEmpty())
                providerId = completions.first().externalProviderId;
        }
    } catch (const std::exception &) {
        // The provider is an extra: a failure leaves the label as it was and the rest of the sheet
        // usable.
        co_return;
    }
    if (!*alive || !providerId)
        co_return;
    // Starts with the raw id, so a provider that is not in the loaded list still shows as
    // something.
    QString label = *providerId;
    for (const ExternalRepairProvider &provider : m_providers) {
        if (provider.id == *providerId)
            label = provider.companyName;
    }
    m_providerLabel = label;
    render();
}

// Brings both kinds of completion record into MaintenanceHistoryEntry, so render() need not tell
// them apart. The outcome is gathered in locals and reaches the members only after the checks
// below.
QCoro::Task<> MaintenanceItemDetailSheet::loadHistory()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    const VehicleMaintenanceItem item = m_item;
    // Remembers which state of the item this load belongs to. If it starts at 0 and a reload
    // raises the member to 1 meanwhile, the comparison after the wait fails and the result is
    // dropped.
    const int generation = m_historyGeneration;
    QList<MaintenanceHistoryEntry> entries;
    std::optional<QString> failure;
    try {
        if (detailSheetIsPmi(item)) {
            const auto completions = co_await service->listPmiCompletions(50, item.vehicleId);
            for (const PmiCompletionRecord &record : completions) {
                // The limit of 50 counts the vehicle's PMI records, so fewer entries than that may
                // remain for this item.
                if (record.maintenanceItemId != item.id)
                    continue;
                entries.append({record.inspectionDate, record.odometerAtInspection,
                                PmiInspectionResultX::wireValue(record.result), record.notes,
                                record.advisories});
            }
        } else {
            const auto completions = co_await service->listMaintenanceCompletions(50, item.id);
            for (const MaintenanceCompletionRecord &record : completions)
                entries.append({record.completedDate, record.odometerAtCompletion,
                                record.result.value_or(QString()), record.notes,
                                record.advisories});
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // A reload after an edit or a completion forgets this load.
    if (!*alive || generation != m_historyGeneration)
        co_return;
    // One of the two is set and the other stays empty, which is what render() and toggleHistory()
    // rely on.
    m_historyLoading = false;
    if (failure)
        m_historyFailure = failure;
    else
        m_history = std::move(entries);
    render();
}

// Loads on the first showing only. Hiding and showing again reuses the list or the failure text
// until reloadItem() clears them.
void MaintenanceItemDetailSheet::toggleHistory()
{
    m_historyShown = !m_historyShown;
    if (m_historyShown && !m_history && !m_historyFailure && !m_historyLoading) {
        // Set before the load starts, because loadHistory() clears it when it ends and may end
        // without ever suspending. It also keeps a quick second showing from starting another
        // load.
        m_historyLoading = true;
        platform::runDetached(loadHistory(), QStringLiteral("maintenance history"));
    }
    render();
}

// Archives or restores, depending on the state at the click, with the buttons off until the
// service answers.
QCoro::Task<> MaintenanceItemDetailSheet::toggleArchive()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    const QString id = m_item.id;
    const bool archived = m_item.archivedAt.has_value();
    m_busy = true;
    render();
    VehicleMaintenanceItem updated;
    try {
        if (archived)
            updated = co_await service->restoreMaintenanceItem(id);
        else
            updated = co_await service->archiveMaintenanceItem(id);
    } catch (...) {
        // Busy has to be cleared on failure too, or the buttons would stay off. The exception is
        // passed on either way, even when the sheet is gone.
        if (*alive) {
            m_busy = false;
            render();
        }
        throw;
    }
    if (!*alive)
        co_return;
    // The returned item carries the new archivedAt, so the next render switches the chip, the
    // Complete button and the Archive or Restore label together.
    m_item = updated;
    m_changed = true;
    m_busy = false;
    render();
}

QCoro::Task<> MaintenanceItemDetailSheet::complete()
{
    const std::shared_ptr<bool> alive = m_alive;
    const bool stored = co_await showMaintenanceScheduleCompletionDialog(this, m_dialogs, m_item,
                                                                         m_services, m_providers);
    if (!*alive || !stored)
        co_return;
    // Set only after a stored change and not cleared again, so a later cancelled dialog does not
    // hide an earlier change from the caller.
    m_changed = true;
    co_await reloadItem();
}

QCoro::Task<> MaintenanceItemDetailSheet::edit()
{
    const std::shared_ptr<bool> alive = m_alive;
    MaintenanceScheduleFormRequest request;
    // An existing item makes the form open for editing and keep the item's id, so saving updates
    // this schedule.
    request.existing = m_item;
    const bool saved
        = co_await showMaintenanceScheduleFormDialog(this, m_dialogs, m_services, request);
    if (!*alive || !saved)
        co_return;
    m_changed = true;
    co_await reloadItem();
}

// Fetches the vehicle's items again and takes the one with the same id, since the dialogs report
// only whether they stored something. Without a match nothing is redrawn.
QCoro::Task<> MaintenanceItemDetailSheet::reloadItem()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    const QString id = m_item.id;
    const QList<VehicleMaintenanceItem> items
        = co_await service->listMaintenanceItems(m_item.vehicleId, true);
    if (!*alive)
        co_return;
    for (const VehicleMaintenanceItem &candidate : items) {
        if (candidate.id != id)
            continue;
        m_item = candidate;
        // Makes a history load still under way drop its result. That load will then not clear
        // m_historyLoading either, so it is cleared here.
        ++m_historyGeneration;
        m_history.reset();
        m_historyFailure.reset();
        m_historyLoading = false;
        // Closed again, so that the next showing finds no list and loads a fresh one.
        m_historyShown = false;
        render();
        co_await resolveProviderLabel();
        co_return;
    }
}

// Returns whether the sheet changed something, however it was closed.
QCoro::Task<bool> showMaintenanceItemDetailSheet(QPointer<QWidget> parent,
                                                 platform::ui::Dialogs &dialogs,
                                                 VehicleMaintenanceItem item,
                                                 MaintenanceDialogServices services,
                                                 QString vehicleLabel)
{
    if (parent.isNull())
        co_return false;
    // The sheet is a child of the parent and can be destroyed with it while open. The guarded
    // pointer is then null, and false is returned.
    QPointer<MaintenanceItemDetailSheet> sheet(new MaintenanceItemDetailSheet(
        dialogs, std::move(item), std::move(services), std::move(vehicleLabel), parent));
    co_await platform::ui::openAndAwait(sheet.data());
    bool changed = false;
    if (sheet) {
        changed = sheet->changed();
        sheet->deleteLater();
    }
    co_return changed;
}
