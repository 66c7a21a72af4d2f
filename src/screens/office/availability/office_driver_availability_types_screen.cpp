#include "screens/office/availability/office_driver_availability_types_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "availability/driver_availability_service.h"
#include "availability/office_availability_presentation.h"
#include "backend/storage_gateway.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/availability/office_availability_views.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/status_chips.h"

namespace {

const QList<OfficeTableColumn> kAvailabilityTypeColumns{
    {QStringLiteral("Type"), 4}, {QStringLiteral("Kind"), 4}, {QStringLiteral("Status"), 2}};

// "New availability type": a name, Cancel and Save. Save is always enabled; a blank name is
// dropped by the page.
QDialog *availabilityTypeDialog(QWidget *parent, QLineEdit *&nameField)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("newAvailabilityTypeDialog"));
    dialog->setWindowTitle(QStringLiteral("New availability type"));
    dialog->setMinimumWidth(380);
    auto *layout = new QVBoxLayout(dialog);
    QLabel *title = OfficeFonts::wrappedLabel(QStringLiteral("New availability type"), 18,
                                              QFont::Bold, OfficePalette::ink);
    layout->addWidget(title);
    auto *label = new QLabel(QStringLiteral("Name"));
    nameField = new QLineEdit;
    nameField->setObjectName(QStringLiteral("typeNameEdit"));
    nameField->setAccessibleName(QStringLiteral("Name"));
    label->setBuddy(nameField);
    layout->addWidget(label);
    layout->addWidget(nameField);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("typeCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("typeSaveButton"));
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    nameField->setFocus();
    return dialog;
}

} // namespace

OfficeDriverAvailabilityTypesScreen::OfficeDriverAvailabilityTypesScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeDriverAvailabilityTypes"));
    QPushButton *add = OfficeAvailabilityViews::filledButton(
        QStringLiteral("Add type"), QStringLiteral("add"), QStringLiteral("addTypeButton"));
    connect(add, &QPushButton::clicked, this, [this] {
        platform::runDetached(createType(), QStringLiteral("add availability type"));
    });
    QWidget *header
        = officeSubpageHeader(QStringLiteral("Availability types"),
                              QStringLiteral("Built-in and custom absence categories"), {add},
                              false, OfficeShellScope::useDesktopChrome(this), this);
    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    OfficeScaffold::Options scaffold;
    scaffold.children = {header, m_body};
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new OfficeScaffold(std::move(scaffold)));
    auto *reloadKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reloadKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reloadKey, &QShortcut::activated, this, &OfficeDriverAvailabilityTypesScreen::reload);
    reload();
}

OfficeDriverAvailabilityTypesScreen::~OfficeDriverAvailabilityTypesScreen() = default;

std::shared_ptr<DriverAvailabilityService> OfficeDriverAvailabilityTypesScreen::service()
{
    if (!m_service)
        m_service = std::make_shared<DriverAvailabilityService>();
    return m_service;
}

void OfficeDriverAvailabilityTypesScreen::reload()
{
    platform::runDetached(load(m_loads.next()), QStringLiteral("availability types load"));
}

QCoro::Task<> OfficeDriverAvailabilityTypesScreen::load(platform::Generation::Ticket ticket)
{
    const QPointer<OfficeDriverAvailabilityTypesScreen> self = this;
    const std::shared_ptr<DriverAvailabilityService> facade = service();
    m_loading = true;
    render();
    QList<AvailabilityType> types;
    std::optional<QString> failure;
    try {
        types = co_await facade->listAvailabilityTypes(true);
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failure = failure;
    m_types = std::move(types);
    render();
    Q_EMIT loadSettled();
}

QCoro::Task<> OfficeDriverAvailabilityTypesScreen::createType()
{
    const QPointer<OfficeDriverAvailabilityTypesScreen> self = this;
    const std::shared_ptr<DriverAvailabilityService> facade = service();
    QLineEdit *field = nullptr;
    QPointer<QDialog> dialog = availabilityTypeDialog(this, field);
    const QPointer<QLineEdit> nameField = field;
    const std::optional<int> result = co_await platform::ui::openAndAwait(dialog.data());
    QString name;
    if (dialog && nameField)
        name = nameField->text().trimmed();
    if (dialog)
        dialog->deleteLater();
    if (!self || result != QDialog::Accepted || name.isEmpty()) {
        if (self)
            Q_EMIT addSettled();
        co_return;
    }
    bool saved = false;
    try {
        co_await facade->upsertAvailabilityType(name);
        saved = true;
    } catch (const std::exception &) {
        // A refused type changes nothing on the page.
    }
    if (!self)
        co_return;
    if (saved)
        reload();
    Q_EMIT addSettled();
}

void OfficeDriverAvailabilityTypesScreen::render()
{
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    if (m_loading) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                             QStringLiteral("Loading types…"), true));
    } else if (m_failure) {
        auto *card = new AsyncStateCard(QStringLiteral("error_outline"), *m_failure);
        card->setObjectName(QStringLiteral("typesErrorCard"));
        layout->addWidget(card);
    } else if (!m_types.isEmpty()) {
        QList<OfficeWeightedTableRow *> rows;
        for (const AvailabilityType &type : std::as_const(m_types)) {
            auto *chipHolder = new QWidget;
            auto *chipRow = new QHBoxLayout(chipHolder);
            chipRow->setContentsMargins(0, 0, 0, 0);
            chipRow->addWidget(new OfficeAvailabilityBuiltinChip(
                OfficeAvailabilityPresentation::typeStatusLabel(type)));
            chipRow->addStretch(1);
            auto *row = new OfficeWeightedTableRow(
                kAvailabilityTypeColumns,
                {OfficeAvailabilityViews::textCell(type.name, false, true),
                 OfficeAvailabilityViews::textCell(
                     OfficeAvailabilityPresentation::typeKindLabel(type), true),
                 chipHolder},
                {});
            row->setObjectName(QStringLiteral("typeRow"));
            row->setAccessibleName(type.name);
            rows.append(row);
        }
        layout->addWidget(OfficeAvailabilityViews::tableCard(kAvailabilityTypeColumns, rows,
                                                             QStringLiteral("typesTable")));
    }
    layout->addStretch(1);
}
