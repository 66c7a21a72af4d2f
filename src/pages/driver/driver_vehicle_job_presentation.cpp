/*
 * Builds the texts a driver sees on a vehicle job, and the notes sent when it is completed. The
 * functions keep no state, and missing or blank input ends in a fixed fallback text or none. The
 * office's reason passes through one trimming helper, so the confirmation line, the reason line
 * and the stored notes agree on whether a reason exists. Completion notes are built first, and a
 * mileage override is then added below them.
 */
#include "pages/driver/driver_vehicle_job_presentation.h"

#include "checks/check_formatters.h"
#include "platform/json/text_form.h"

namespace {

// Maps a missing reason and a blank one to the same empty text, so callers test only for empty.
QString jobTrimmedReason(const std::optional<QString> &officeReason)
{
    return officeReason.value_or(QString()).trimmed();
}

} // namespace

QString DriverVehicleJobPresentation::title(const std::optional<DriverVehicleJob> &job)
{
    if (job) {
        const QString title = job->taskTitle().trimmed();
        if (!title.isEmpty())
            return title;
    }
    return QStringLiteral("Job");
}

QString DriverVehicleJobPresentation::subtitle(const std::optional<DriverVehicleJob> &job,
                                               bool firstLoadRunning)
{
    // Loading is tested before the missing job; otherwise the screen would report a job as not
    // found while it is still being fetched.
    if (firstLoadRunning)
        return QStringLiteral("Loading job…");
    if (!job)
        return QStringLiteral("This job could not be found.");
    return job->kind == DriverVehicleJobKind::runOut ? QStringLiteral("Run out")
                                                     : QStringLiteral("Cleaning");
}

std::optional<QString> DriverVehicleJobPresentation::dueLine(const DriverVehicleJob &job)
{
    if (!job.dueAt)
        return std::nullopt;
    // An ISO time starts with ten characters of date, so 2024-03-05T09:30 becomes "Due
    // 2024-03-05".
    return QStringLiteral("Due ") + job.dueAt->toUtcIsoString().left(10);
}

QString DriverVehicleJobPresentation::readingsLine(std::optional<double> mileage,
                                                   std::optional<FuelLevelReading> fuel,
                                                   std::optional<AdBlueLevelReading> adBlue,
                                                   const std::optional<Vehicle> &vehicle)
{
    const OdometerUnit unit = vehicle ? vehicle->odometerUnit : OdometerUnit::km;
    const QString mileageText
        = mileage ? platform::json::doubleText(*mileage) : QStringLiteral("—");
    const QString unitText
        = unit == OdometerUnit::miles ? QStringLiteral("mi") : QStringLiteral("km");
    // The suffix is joined without a space, so it has to bring its own separator. Without mileage
    // and vehicle, the line starts "— km".
    return mileageText + QLatin1Char(' ') + unitText + CheckFormatters::fluidsSuffix(fuel, adBlue);
}

// A run out always yields notes, as its confirmation is recorded even when nothing was typed. With
// the reason "Sold" and the typed text "Keys in office", the result is "Confirmed complete: Sold"
// and, on the next line, "Keys in office".
std::optional<QString>
DriverVehicleJobPresentation::completedNotes(bool runOut, const QString &typedNotes,
                                             const std::optional<QString> &officeReason)
{
    const QString typed = typedNotes.trimmed();
    if (!runOut) {
        if (typed.isEmpty())
            return std::nullopt;
        return typed;
    }
    const QString reason = jobTrimmedReason(officeReason);
    const QString head = reason.isEmpty() ? QStringLiteral("Confirmed complete")
                                          : QStringLiteral("Confirmed complete: ") + reason;
    if (typed.isEmpty())
        return head;
    return head + QLatin1Char('\n') + typed;
}

QString DriverVehicleJobPresentation::withMileageOverride(const std::optional<QString> &notes,
                                                          const QString &reason)
{
    const QString line = QStringLiteral("Mileage override: ") + reason.trimmed();
    // Without notes the override stands alone, which avoids an empty first line.
    if (!notes || notes->isEmpty())
        return line;
    return *notes + QLatin1Char('\n') + line;
}

QString DriverVehicleJobPresentation::confirmText(const std::optional<QString> &officeReason)
{
    // The wording must not point to a reason above when reasonText shows its fallback, so both use
    // the same test.
    return jobTrimmedReason(officeReason).isEmpty()
        ? QStringLiteral("I confirm this run out is complete")
        : QStringLiteral("I confirm this run out is complete for the reason above");
}

QString DriverVehicleJobPresentation::reasonText(const std::optional<QString> &officeReason)
{
    const QString reason = jobTrimmedReason(officeReason);
    return reason.isEmpty()
        ? QStringLiteral("No reason was provided by the office. Confirm completion below.")
        : reason;
}
