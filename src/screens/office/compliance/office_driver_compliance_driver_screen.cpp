/*
 * Shows one driver's compliance records in a table and runs the add, verify and archive actions on
 * them. The constructor builds the page frame, then _reload() starts two independent loads: the
 * records, which the frame draws through render(), and the compliance types, which feed the add
 * dialog. The add dialog and the row menus build a service call and pass it to _write(), which
 * reloads the page when the call succeeds. Coroutines here can outlive the widget, so they hold a
 * QPointer to it and check that before touching members after a wait.
 */
#include "screens/office/compliance/office_driver_compliance_driver_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/driver_compliance_service.h"
#include "documents/office_compliance_presentation.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "screens/office/compliance/office_compliance_driver_names.h"
#include "widgets/async_state_card.h"
#include "widgets/office_compliance_chrome.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/status_chips.h"

OfficeDriverComplianceDriverScreen::OfficeDriverComplianceDriverScreen(QString driverId,
                                                                       QWidget *parent)
    : QWidget(parent)
    , m_driverId(std::move(driverId))
{
    setObjectName(QStringLiteral("officeDriverComplianceDriverScreen"));
    auto *add = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::white),
                                QStringLiteral("Add record"));
    add->setObjectName(QStringLiteral("addRecordButton"));
    connect(add, &QPushButton::clicked, this, [this] {
        platform::runDetached(_createRecord(), QStringLiteral("add compliance record"));
    });
    QWidget *header = officeCompliancePageHeader(
        QStringLiteral("Driver compliance"), QStringLiteral("Compliance records and verification"),
        {add}, parent);
    // The records name their driver by id only; the page names them once the members are read.
    m_driverName = new QLabel;
    m_driverName->setObjectName(QStringLiteral("complianceDriverName"));
    // Plain text keeps QLabel from guessing the format: a name that contains something like "<b>"
    // is shown as typed and not rendered as rich text.
    m_driverName->setTextFormat(Qt::PlainText);
    OfficeFonts::apply(m_driverName, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
    m_driverName->hide();
    OfficeRecordPage::Options frame;
    frame.above = {header, m_driverName};
    // The frame owns the loading cycle but not the data, so it reaches m_records through these
    // callbacks: forget empties it, render draws it and reload fetches it again.
    frame.forget = [this] { m_records.reset(); };
    frame.render = [this] { render(); };
    frame.reload = [this] { _reload(); };
    m_frame = new OfficeRecordPage(this, std::move(frame));
    // _reload() calls m_frame->load(), so the frame must be assigned before this line. The first
    // call also creates m_service, which the actions later use without a null check.
    _reload();
    platform::runDetached(loadDriverName(), QStringLiteral("compliance driver name"));
}

OfficeDriverComplianceDriverScreen::~OfficeDriverComplianceDriverScreen() = default;

// Answers for the records alone. A types load still under way is tracked in m_loadingTypes and
// does not count here.
bool OfficeDriverComplianceDriverScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeDriverComplianceDriverScreen::_reload()
{
    if (!m_service)
        m_service = std::make_shared<DriverComplianceService>();
    // Set before loadTypes() starts, so an add pressed during a reload waits for the new answer.
    // m_types keeps its previous list meanwhile, which is why _createRecord() looks at this flag
    // first.
    m_loadingTypes = true;
    // The load captures its own copies of the service and the driver id, and leaves m_records
    // alone. The assignment sits in the closure it returns, so it happens when the frame runs that
    // closure.
    m_frame->load(
        [this, service = m_service,
         driverId = m_driverId]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto records = co_await service->listRecords(driverId, std::nullopt);
            co_return [this, records = std::move(records)] { m_records = records; };
        },
        QStringLiteral("driver compliance records load"), [this] { Q_EMIT loadSettled(); });
    platform::runDetached(loadTypes(m_typeLoads.next()),
                          QStringLiteral("driver compliance types load"));
}

QCoro::Task<> OfficeDriverComplianceDriverScreen::loadTypes(platform::Generation::Ticket ticket)
{
    const QPointer<OfficeDriverComplianceDriverScreen> self = this;
    // This copy of the shared pointer keeps the service alive until the call ends, even if the
    // screen is destroyed during the wait.
    const std::shared_ptr<DriverComplianceService> service = m_service;
    std::optional<QList<ComplianceType>> types;
    try {
        types = co_await service->listComplianceTypes(false);
    } catch (const std::exception &) {
        // Only the add dialog uses the types; without them it does not open.
    }
    // Types can be loaded twice at once, for example when a write triggers a reload before the
    // first answer is in. The load whose ticket is no longer current leaves the flag and the list
    // alone and emits nothing; the later load settles both.
    if (!self || !ticket.isCurrent())
        co_return;
    m_loadingTypes = false;
    m_types = std::move(types);
    // Emitted after a failed load too, because _createRecord() may be waiting for it. The flag and
    // the list are set first, so the resumed coroutine sees the final state.
    Q_EMIT typesSettled();
}

QCoro::Task<> OfficeDriverComplianceDriverScreen::loadDriverName()
{
    const QPointer<OfficeDriverComplianceDriverScreen> self = this;
    const QString driverId = m_driverId;
    const QHash<QString, QString> names = co_await officeComplianceDriverNames();
    // An id without an entry in the names leaves the label hidden, so the page shows no blank line
    // or raw id. The constructor starts this once; reloads do not repeat it.
    if (!self || !names.contains(driverId))
        co_return;
    m_driverName->setText(names.value(driverId));
    m_driverName->show();
}

QCoro::Task<> OfficeDriverComplianceDriverScreen::_createRecord()
{
    const QPointer<OfficeDriverComplianceDriverScreen> self = this;
    // The types load may still run: its answer is what the dialog lists.
    while (self && m_loadingTypes)
        co_await qCoro(this, &OfficeDriverComplianceDriverScreen::typesSettled);
    // A failed types load (no list) and an empty list end the same way: no dialog opens, since a
    // record needs a type. actionSettled still goes out so that a listener is not left waiting.
    if (!self || !m_types || m_types->isEmpty()) {
        if (self)
            Q_EMIT actionSettled();
        co_return;
    }
    const QList<ComplianceType> types = *m_types;
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("addComplianceRecordDialog"));
    dialog->setWindowTitle(QStringLiteral("Add compliance record"));
    dialog->setMinimumWidth(420);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(QStringLiteral("Add compliance record"));
    OfficeFonts::apply(title, 18, AppWeight::bold, AppPalette::ink);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Type")));
    // Each item shows the type's name and carries its id as data. The id is what is sent, so two
    // types with the same name remain distinct.
    auto *typeCombo = new QComboBox;
    typeCombo->setObjectName(QStringLiteral("recordTypeCombo"));
    typeCombo->setAccessibleName(QStringLiteral("Type"));
    for (const ComplianceType &type : types)
        typeCombo->addItem(type.name, type.id);
    typeCombo->setCurrentIndex(0);
    layout->addWidget(typeCombo);
    layout->addWidget(new QLabel(QStringLiteral("Reference number")));
    auto *reference = new QLineEdit;
    reference->setObjectName(QStringLiteral("referenceNumberEdit"));
    reference->setAccessibleName(QStringLiteral("Reference number"));
    layout->addWidget(reference);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *create = new QPushButton(QStringLiteral("Create"));
    create->setObjectName(QStringLiteral("createButton"));
    create->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(create);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(create, &QPushButton::clicked, dialog, &QDialog::accept);
    const std::optional<int> result = co_await platform::ui::openAndAwait(dialog);
    // The input widgets are children of the dialog and die with it, so they are read only while
    // the QPointer is still set. A vanished dialog gives empty strings, and the empty type id then
    // counts as a cancel below.
    const QString typeId = dialog ? typeCombo->currentData().toString() : QString();
    const QString number = dialog ? reference->text() : QString();
    if (dialog)
        dialog->deleteLater();
    if (!self)
        co_return;
    // An empty optional also compares unequal to Accepted, so a dialog that ended without a result
    // is treated like Cancel. The reference number is not checked and may be sent empty.
    if (result != QDialog::Accepted || typeId.isEmpty()) {
        Q_EMIT actionSettled();
        co_return;
    }
    const std::shared_ptr<DriverComplianceService> service = m_service;
    const QString driverId = m_driverId;
    co_await _write(service->upsertRecord(typeId, driverId, number));
}

QCoro::Task<> OfficeDriverComplianceDriverScreen::_verify(QString recordId,
                                                          ComplianceVerificationAction action)
{
    const std::shared_ptr<DriverComplianceService> service = m_service;
    co_await _write(service->verifyRecord(action, recordId));
}

QCoro::Task<> OfficeDriverComplianceDriverScreen::_archive(QString recordId)
{
    const std::shared_ptr<DriverComplianceService> service = m_service;
    co_await _write(service->archiveRecord(recordId));
}

// Common ending for add, verify and archive. The result record is dropped: after a success the
// whole list is read again, and after a failure no reload happens. isBusy() is true from here
// until the write has ended.
QCoro::Task<> OfficeDriverComplianceDriverScreen::_write(QCoro::Task<DriverComplianceRecord> write)
{
    const QPointer<OfficeDriverComplianceDriverScreen> self = this;
    m_busy = true;
    bool written = false;
    try {
        co_await std::move(write);
        written = true;
    } catch (const std::exception &) {
        // A failed add, decision or archive shows nothing; the table stays as it was.
    }
    if (!self)
        co_return;
    m_busy = false;
    if (written)
        _reload();
    // Comes after _reload() has been started, not after its answer. Whoever needs the fresh rows
    // has to wait for loadSettled.
    Q_EMIT actionSettled();
}

void OfficeDriverComplianceDriverScreen::render()
{
    // When the frame shows a loading or error state itself, nothing is drawn here. The code below
    // dereferences m_records unchecked, so it depends on this early return whenever there is no
    // list.
    if (m_frame->showsState(QStringLiteral("Loading records…"), QStringLiteral("recordsErrorCard"),
                            m_records.has_value(), {}, QStringLiteral("recordsLoadingCard")))
        return;
    if (m_records->isEmpty()) {
        auto *card = new AsyncStateCard(
            QStringLiteral("badge"), QStringLiteral("No compliance records for this driver yet."));
        card->setObjectName(QStringLiteral("recordsEmptyCard"));
        m_frame->show({card});
    } else {
        const QList<OfficeTableColumn> columns{{QStringLiteral("Type"), 3},
                                               {QStringLiteral("Status"), 2},
                                               {QStringLiteral("Expires"), 2},
                                               {QStringLiteral("Verified"), 2},
                                               {QString(), 1}};
        QList<OfficeWeightedTableRow *> rows;
        for (const DriverComplianceRecord &record : *m_records) {
            // A record without a type name is called "Record" in the cell, in the row's accessible
            // name and in the menu button's.
            const QString type = record.complianceTypeName.value_or(QStringLiteral("Record"));
            auto *menuButton = new QToolButton;
            menuButton->setObjectName(QStringLiteral("recordMenuButton"));
            menuButton->setIcon(
                MaterialIcons::icon(QStringLiteral("more_vert"), 20, AppPalette::slate));
            menuButton->setAccessibleName(QStringLiteral("Actions for ") + type);
            menuButton->setPopupMode(QToolButton::InstantPopup);
            // setMenu() does not take ownership, so the menu gets the button as its parent and is
            // deleted along with it.
            auto *menu = new QMenu(menuButton);
            menu->setObjectName(QStringLiteral("recordMenu"));
            // The menu handlers run long after this loop and possibly after m_records has been
            // replaced, so they capture a copy of the id and not the record reference.
            const QString recordId = record.id;
            const struct
            {
                const char *label;
                const char *value;
                ComplianceVerificationAction action;
            } decisions[] = {
                {"Approve", "approve", ComplianceVerificationAction::approve},
                {"Reject", "reject", ComplianceVerificationAction::reject},
                {"Request evidence", "request", ComplianceVerificationAction::requestEvidence},
            };
            // One menu item per decision: the label is shown, the value is stored as the item's
            // data, and the enum goes to _verify(). The enum is copied out first because the table
            // is local to this pass of the loop.
            for (const auto &decision : decisions) {
                QAction *item = menu->addAction(QString::fromLatin1(decision.label));
                item->setData(QString::fromLatin1(decision.value));
                const ComplianceVerificationAction action = decision.action;
                connect(item, &QAction::triggered, this, [this, recordId, action] {
                    platform::runDetached(_verify(recordId, action),
                                          QStringLiteral("verify compliance record"));
                });
            }
            QAction *evidence = menu->addAction(QStringLiteral("View evidence"));
            evidence->setData(QStringLiteral("evidence"));
            // Viewing evidence just navigates to another route: it bypasses _write(), so there is
            // no busy state, reload or actionSettled.
            connect(evidence, &QAction::triggered, this, [recordId] {
                OfficeNavigation::push(AppRoutes::officeDriverComplianceEvidence(recordId));
            });
            QAction *archive = menu->addAction(QStringLiteral("Archive"));
            archive->setData(QStringLiteral("archive"));
            connect(archive, &QAction::triggered, this, [this, recordId] {
                platform::runDetached(_archive(recordId),
                                      QStringLiteral("archive compliance record"));
            });
            menuButton->setMenu(menu);
            // The cells must stay in the order of the five columns above; the last one has no
            // heading and holds the menu button. "Verified" shows a word when a verification time
            // exists, not the time itself.
            OfficeWeightedTableRow *row = officeComplianceRow(
                columns,
                {officeComplianceText(type),
                 officeRecordCell(new OfficeComplianceStatusChip(record.status)),
                 officeComplianceText(OfficeCompliancePresentation::dateOr(record.expiryDate, {})),
                 officeComplianceText(record.verifiedAt ? QStringLiteral("verified") : QString()),
                 officeRecordCell(menuButton)},
                false);
            row->setObjectName(QStringLiteral("driverRecordRow"));
            row->setAccessibleName(type);
            // Two records of one type have the same object name and accessible name, so the id
            // property is what tells their rows apart.
            row->setProperty("recordId", record.id);
            rows.append(row);
        }
        m_frame->show({officeRecordTable(columns, rows, QStringLiteral("driverRecordsTable"),
                                         OfficeRecordTableSurface::dashboard)});
    }
}
