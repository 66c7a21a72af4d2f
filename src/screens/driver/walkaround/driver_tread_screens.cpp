/*
 * Two tread pages built on shared reading screens: one lists vehicles with their latest tread
 * check, the other takes mileage and tread depths for a single vehicle. The base classes hold the
 * common parts, and the overrides here supply what is specific to tread. In the form, an edit on
 * the card is merged into m_readings, and that one list then feeds the card, the save test, the
 * summary text and the check that is saved.
 */
#include "screens/driver/walkaround/driver_tread_screens.h"

#include <QVBoxLayout>

#include "app/session_state.h"
#include "checks/check_readings_derived.h"
#include "checks/check_service.h"
#include "checks/driver_tread_presentation.h"
#include "checks/odometer_reading.h"
#include "checks/tyre_tread_depth.h"
#include "widgets/driver_reading_cards.h"
#include "widgets/tyre_tread_depth_card.h"

DriverPortTreadScreen::DriverPortTreadScreen(platform::Router &router, QWidget *parent)
    : DriverReadingChooser(router, DriverReadingKind::tread, QStringLiteral("Tyre tread depth"),
                           parent)
{
    setObjectName(QStringLiteral("portTreadScreen"));
    // Called from this constructor and not the base's, because virtual calls reach the overrides
    // here only once the base part is built.
    begin();
}

DriverPortTreadScreen::~DriverPortTreadScreen() = default;

bool DriverPortTreadScreen::enabledFor(const Company &company) const
{
    return company.enableTyreTreadDepthChecks;
}

void DriverPortTreadScreen::takeChecks(const QList<WalkaroundCheck> &checks)
{
    m_latest = CheckReadingsDerived::latestTyreTreadCheckByVehicleId(checks);
}

QWidget *DriverPortTreadScreen::vehicleCard(const Vehicle &vehicle,
                                            std::function<void()> open) const
{
    // A vehicle with no entry in the map still gets a card, built with nullopt in place of a
    // check.
    const auto latest = m_latest.constFind(vehicle.id);
    return new DriverTreadVehicleCard(
        vehicle, latest == m_latest.constEnd() ? std::nullopt : std::optional(*latest),
        std::move(open));
}

// The registration goes to the base twice, so it is copied both times; moving it into one argument
// could leave the other empty.
DriverRecordTreadScreen::DriverRecordTreadScreen(platform::Router &router, QString vehicleId,
                                                 QString registration,
                                                 std::optional<double> mileage, QWidget *parent)
    : DriverReadingForm(router, DriverReadingKind::tread, std::move(vehicleId), registration,
                        mileage, registration, parent)
{
    setObjectName(QStringLiteral("recordTreadScreen"));
    m_card = new TyreTreadDepthCard;
    connect(m_card, &TyreTreadDepthCard::readingChanged, this,
            [this](const TyreTreadReading &reading) {
                m_readings = TyreTreadDepth::withReading(m_readings, reading);
                refresh();
            });
    // Its own card under the mileage card.
    auto *holder = new DriverHomeSurfaceCard(m_card);
    holder->setObjectName(QStringLiteral("treadDepthsCard"));
    addCardBelowForm(holder);
    // Must stay last: refreshReadings() dereferences m_card, which has to exist by then.
    begin();
}

DriverRecordTreadScreen::~DriverRecordTreadScreen() = default;

bool DriverRecordTreadScreen::enabledFor(const Company &company) const
{
    return company.enableTyreTreadDepthChecks;
}

bool DriverRecordTreadScreen::includeDualRear() const
{
    return TyreTreadDepth::includeDualRearFor(vehicle());
}

bool DriverRecordTreadScreen::includeSpare() const
{
    const SessionState &session = SessionState::instance();
    return TyreTreadDepth::includeSpareFor(
        TyreTreadDepth::spareRuleCompanyId(session.activeMembership(), session.currentUser(),
                                           vehicle()),
        vehicle());
}

bool DriverRecordTreadScreen::readingsAllowSave() const
{
    return OdometerReading::tryParse(mileageText()).has_value()
        && TyreTreadDepth::isComplete(m_readings, includeDualRear(), includeSpare());
}

QString DriverRecordTreadScreen::blockingMessage() const
{
    // Missing mileage is reported first; the tread summary appears only once the mileage parses.
    return OdometerReading::tryParse(mileageText())
        ? DriverTreadPresentation::readingsSummary(m_readings)
        : QStringLiteral("Enter the current mileage before saving.");
}

// The value is rounded to one decimal, so 1234.56 becomes "1234.6".
QString DriverRecordTreadScreen::mileageFieldText(double mileage) const
{
    // Plain decimal text, unlike the fuel form: a whole number shows with ".0".
    return QString::number(mileage, 'f', 1);
}

void DriverRecordTreadScreen::refreshReadings()
{
    m_card->setReadings(m_readings, includeDualRear(), includeSpare());
}

void DriverRecordTreadScreen::fillCheck(WalkaroundCheck &check) const
{
    check.tyreTreadDepths = m_readings;
}

QCoro::Task<> DriverRecordTreadScreen::saveCheck(WalkaroundCheck check, QString operationId)
{
    // The service is a local of the coroutine, so it lives until the awaited save has finished.
    CheckService checks;
    co_await checks.saveTyreTreadReadings(std::move(check), std::move(operationId));
}
