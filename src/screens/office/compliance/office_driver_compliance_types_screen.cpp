/*
 * Lists the compliance types and lets the office add or edit custom ones. The constructor sets up
 * the page frame and starts _reload(), whose answer the frame draws through render(). The add
 * button and the edit buttons in the rows both lead to _showEditor(), which waits for the dialog,
 * sends the type to the service and, on success, reloads the list. The editor works on its own
 * copy of a type, so a reload during editing does not disturb it.
 */
#include "screens/office/compliance/office_driver_compliance_types_screen.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "backend/user_facing_error.h"
#include "documents/driver_compliance_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "widgets/office_compliance_chrome.h"
#include "widgets/office_record_page.h"
#include "widgets/office_style.h"
#include "widgets/status_chips.h"

OfficeDriverComplianceTypesScreen::OfficeDriverComplianceTypesScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeDriverComplianceTypesScreen"));
    auto *add = new QPushButton(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::white),
                                QStringLiteral("Add custom type"));
    add->setObjectName(QStringLiteral("addTypeButton"));
    connect(add, &QPushButton::clicked, this, [this] {
        platform::runDetached(_showEditor(std::nullopt), QStringLiteral("add compliance type"));
    });
    OfficeRecordPage::Options frame;
    frame.above = {officeCompliancePageHeader(
        QStringLiteral("Compliance types"),
        QStringLiteral("Built-in and custom compliance requirements"), {add}, parent)};
    // These callbacks are how the frame clears, draws and refetches m_types, which it does not
    // hold itself.
    frame.forget = [this] { m_types.reset(); };
    frame.render = [this] { render(); };
    frame.reload = [this] { _reload(); };
    m_frame = new OfficeRecordPage(this, std::move(frame));
    // Needs m_frame, so it follows the assignment. It also creates the service that _showEditor()
    // later uses unchecked.
    _reload();
}

OfficeDriverComplianceTypesScreen::~OfficeDriverComplianceTypesScreen() = default;

bool OfficeDriverComplianceTypesScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeDriverComplianceTypesScreen::_reload()
{
    if (!m_service)
        m_service = std::make_shared<DriverComplianceService>();
    // The answer is not stored by the load itself. It returns a closure that sets m_types, and the
    // frame decides when to run it.
    m_frame->load(
        [this, service = m_service]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto types = co_await service->listComplianceTypes(true);
            co_return [this, types = std::move(types)] { m_types = types; };
        },
        QStringLiteral("compliance types load"), [this] { Q_EMIT loadSettled(); });
}

// Without a type the dialog adds one; with a type it edits that one and starts from its values.
// One coroutine covers the whole path, from building the dialog to the save and the reload.
QCoro::Task<> OfficeDriverComplianceTypesScreen::_showEditor(std::optional<ComplianceType> type)
{
    const QPointer<OfficeDriverComplianceTypesScreen> self = this;
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("complianceTypeEditor"));
    dialog->setWindowTitle(type ? QStringLiteral("Edit type")
                                : QStringLiteral("Add compliance type"));
    dialog->setMinimumWidth(440);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(dialog->windowTitle());
    title->setObjectName(QStringLiteral("editorTitle"));
    OfficeFonts::apply(title, 18, AppWeight::bold, AppPalette::ink);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Name")));
    auto *name = new QLineEdit(type ? type->name : QString());
    name->setObjectName(QStringLiteral("typeNameEdit"));
    name->setAccessibleName(QStringLiteral("Name"));
    layout->addWidget(name);
    layout->addWidget(new QLabel(QStringLiteral("Description")));
    auto *description
        = new QPlainTextEdit(type ? type->description.value_or(QString()) : QString());
    description->setObjectName(QStringLiteral("typeDescriptionEdit"));
    description->setAccessibleName(QStringLiteral("Description"));
    // A plain text edit normally takes Tab as input. This lets the key move on to the check boxes,
    // as it does from the name field.
    description->setTabChangesFocus(true);
    // Room for two lines of text plus 24 pixels: a line spacing of 16 gives a height of 56.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 2 + 24);
    layout->addWidget(description);
    auto *requiresExpiry = new QCheckBox(QStringLiteral("Requires expiry"));
    requiresExpiry->setObjectName(QStringLiteral("requiresExpirySwitch"));
    // Both requirements start ticked for a new type, so leaving one out takes a deliberate click.
    requiresExpiry->setChecked(type ? type->requiresExpiry : true);
    auto *requiresEvidence = new QCheckBox(QStringLiteral("Requires evidence"));
    requiresEvidence->setObjectName(QStringLiteral("requiresEvidenceSwitch"));
    requiresEvidence->setChecked(type ? type->requiresEvidence : true);
    layout->addWidget(requiresExpiry);
    layout->addWidget(requiresEvidence);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    const std::optional<int> result = co_await platform::ui::openAndAwait(dialog);
    // Covers a cancel, a dialog that vanished and a screen that was closed during the wait. An
    // empty result also differs from Accepted and lands here. saveSettled is emitted for a cancel
    // too, so it means the editor has ended, not that something was saved.
    if (!dialog || !self || result != QDialog::Accepted) {
        if (dialog)
            dialog->deleteLater();
        if (self)
            Q_EMIT saveSettled();
        co_return;
    }
    // Name and description go as typed; an edited type keeps its own reminder lead time.
    const QString sentName = name->text();
    const QString sentDescription = description->toPlainText();
    const bool expiry = requiresExpiry->isChecked();
    const bool evidence = requiresEvidence->isChecked();
    dialog->deleteLater();
    // No id marks the type as new to the upsert; an edited type sends its own.
    const std::optional<QString> id = type ? std::optional<QString>(type->id) : std::nullopt;
    // The editor has no fields for these three values, so an edit must send them back as they were
    // or it would overwrite them. A new type starts active, with order 0 and 30 reminder days.
    const bool active = type ? type->active : true;
    const int order = type ? type->displayOrder : 0;
    const int reminderDays = type ? type->reminderDays : 30;
    const std::shared_ptr<DriverComplianceService> service = m_service;
    std::optional<QString> failure;
    try {
        // The arguments go by position: description comes before name and evidence before expiry,
        // the reverse of the form. Swapping two of the same kind would still compile, so check the
        // order when changing this call.
        co_await service->upsertComplianceType(active, sentDescription, order, id, sentName,
                                               reminderDays, evidence, expiry);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // The screen may have closed during the save. The write itself is not undone; just the
    // message, the reload and the signal are dropped.
    if (!self)
        co_return;
    // The dialog is closed and its input gone: the failure must be said.
    if (failure)
        platform::ui::showTransientMessage(window(), *failure);
    else
        _reload();
    // Sent after success and failure alike. After a success the reload has been started but may
    // not have answered yet; loadSettled tells when it has.
    Q_EMIT saveSettled();
}

void OfficeDriverComplianceTypesScreen::render()
{
    // The frame returns true when it shows the loading or error state itself. The rows below
    // dereference m_types unchecked and rely on that.
    if (!m_frame->showsState(QStringLiteral("Loading types…"), QStringLiteral("typesErrorCard"),
                             m_types.has_value(), {}, QStringLiteral("typesLoadingCard"))) {
        const QList<OfficeTableColumn> columns{{QStringLiteral("Type"), 3},
                                               {QStringLiteral("Description"), 4},
                                               {QStringLiteral("Kind"), 2},
                                               {QStringLiteral("Reminder"), 2},
                                               {QString(), 1}};
        QList<OfficeWeightedTableRow *> rows;
        for (const ComplianceType &type : *m_types) {
            QWidget *kind = nullptr;
            // Built-in types are marked with a chip, custom ones with plain text, so the two kinds
            // differ at a glance.
            if (type.isBuiltin) {
                auto *chip = new OfficeAvailabilityBuiltinChip(QStringLiteral("Built-in"));
                chip->setObjectName(QStringLiteral("builtinChip"));
                kind = officeRecordCell(chip);
            } else {
                kind = officeComplianceText(QStringLiteral("Custom"));
            }
            QWidget *edit = new QWidget;
            // A built-in type gets no edit button, and the row button is the one way to open the
            // editor on an existing type. This check is therefore what keeps built-in types out of
            // _showEditor().
            if (!type.isBuiltin) {
                auto *button = new QToolButton;
                button->setObjectName(QStringLiteral("editTypeButton"));
                button->setIcon(
                    MaterialIcons::icon(QStringLiteral("edit"), 20, AppPalette::brandBlue));
                button->setToolTip(QStringLiteral("Edit"));
                button->setAccessibleName(QStringLiteral("Edit ") + type.name);
                // Captures a copy of the type, because the loop's reference points into a list
                // that a reload replaces.
                connect(button, &QToolButton::clicked, this, [this, type] {
                    platform::runDetached(_showEditor(type),
                                          QStringLiteral("edit compliance type"));
                });
                edit = officeRecordCell(button);
            }
            // The five cells follow the column order above. A missing description leaves its cell
            // blank, and a lead time of 30 reads "30 days".
            OfficeWeightedTableRow *row = officeComplianceRow(
                columns,
                {officeComplianceText(type.name, true),
                 officeComplianceText(type.description.value_or(QString()), false, 2), kind,
                 officeComplianceText(QString::number(type.reminderDays) + QStringLiteral(" days")),
                 edit},
                false);
            row->setObjectName(QStringLiteral("typeRow"));
            row->setAccessibleName(type.name);
            rows.append(row);
        }
        m_frame->show({officeRecordTable(columns, rows, QStringLiteral("typesTable"),
                                         OfficeRecordTableSurface::dashboard)});
    }
}
