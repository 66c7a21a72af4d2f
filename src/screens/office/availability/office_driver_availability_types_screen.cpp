/*
 * Lists the availability types in a table and lets the office add one by name. The constructor
 * hands OfficeRecordPage three callbacks and starts the first load; reload() fetches the list, and
 * the closure it returns puts the list into m_types, which render() turns into rows. createType()
 * asks for a name, sends it and starts a reload only after a successful save. It runs as a
 * detached coroutine, so the screen may be gone whenever it resumes.
 */
#include "screens/office/availability/office_driver_availability_types_screen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "availability/driver_availability_service.h"
#include "availability/office_availability_presentation.h"
#include "backend/storage_gateway.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "screens/office/availability/office_availability_views.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/status_chips.h"

namespace {

// The header and the rows both take their columns from this list, so the cells render() builds
// must keep its order: name, kind, status chip. The weights 4, 4 and 2 share the width between
// them.
const QList<OfficeTableColumn> kAvailabilityTypeColumns{
    {QStringLiteral("Type"), 4}, {QStringLiteral("Kind"), 4}, {QStringLiteral("Status"), 2}};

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
    OfficeRecordPage::Options frame;
    frame.above
        = {officeSubpageHeader(QStringLiteral("Availability types"),
                               QStringLiteral("Built-in and custom absence categories"), {add},
                               false, OfficeShellScope::useDesktopChrome(this), this)};
    // Empties the list that render() reads, so types from an earlier load cannot be drawn again
    // once the frame has asked to forget them.
    frame.forget = [this] { m_types.clear(); };
    frame.render = [this] { render(); };
    frame.reload = [this] { reload(); };
    m_frame = new OfficeRecordPage(this, std::move(frame));
    reload();
}

OfficeDriverAvailabilityTypesScreen::~OfficeDriverAvailabilityTypesScreen() = default;

bool OfficeDriverAvailabilityTypesScreen::isLoading() const
{
    return m_frame->isLoading();
}

void OfficeDriverAvailabilityTypesScreen::reload()
{
    // The fetch itself changes nothing on the screen. It returns a closure holding the new list,
    // and m_types changes when the frame runs that closure.
    m_frame->load(
        [this, facade = m_service.get()]() -> QCoro::Task<OfficeRecordPage::Commit> {
            auto types = co_await facade->listAvailabilityTypes(true);
            co_return [this, types = std::move(types)] { m_types = types; };
        },
        QStringLiteral("availability types load"), [this] { Q_EMIT loadSettled(); });
}

QCoro::Task<> OfficeDriverAvailabilityTypesScreen::createType()
{
    // The screen can be destroyed while the dialog or the request is pending, so self is tested
    // after both waits before any member is touched. The facade copy keeps the service alive over
    // the same waits.
    const QPointer<OfficeDriverAvailabilityTypesScreen> self = this;
    const std::shared_ptr<DriverAvailabilityService> facade = m_service.get();
    const OfficeNameDialogNames names{
        QStringLiteral("newAvailabilityTypeDialog"), QStringLiteral("typeNameEdit"),
        QStringLiteral("typeCancelButton"), QStringLiteral("typeSaveButton")};
    const QString title = QStringLiteral("New availability type");
    const std::optional<QString> name = co_await officeAskName(this, title, names);
    if (!self)
        co_return;
    // No name means nothing is sent, yet addSettled is still emitted so that a listener waiting
    // for the end of the add is not left hanging.
    if (!name) {
        Q_EMIT addSettled();
        co_return;
    }
    bool saved = false;
    try {
        co_await facade->upsertAvailabilityType(*name);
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
    if (m_frame->showsState(QStringLiteral("Loading types…"), QStringLiteral("typesErrorCard")))
        return;
    // With no types the frame is given no widgets at all, rather than a table with a header and no
    // rows.
    if (m_types.isEmpty()) {
        m_frame->show({});
        return;
    }
    QList<OfficeWeightedTableRow *> rows;
    for (const AvailabilityType &type : std::as_const(m_types)) {
        auto *row = new OfficeWeightedTableRow(
            kAvailabilityTypeColumns,
            {OfficeAvailabilityViews::textCell(type.name, false, true),
             OfficeAvailabilityViews::textCell(OfficeAvailabilityPresentation::typeKindLabel(type),
                                               true),
             officeRecordCell(new OfficeAvailabilityBuiltinChip(
                 OfficeAvailabilityPresentation::typeStatusLabel(type)))},
            {});
        row->setObjectName(QStringLiteral("typeRow"));
        row->setAccessibleName(type.name);
        rows.append(row);
    }
    m_frame->show(
        {officeRecordTable(kAvailabilityTypeColumns, rows, QStringLiteral("typesTable"))});
}
