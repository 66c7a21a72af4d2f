/*
 * Turns compliance, availability and incident statuses into small pill labels. The overloads in
 * StatusChipStyles each take one enum and give a label with a tone, and OfficeStatusChip is built
 * from that pair. The typed subclasses add only a constructor that hands their enum to the
 * matching overload, so callers pass a status and never pick text or colour themselves. The
 * outlined chip at the end stands apart: it is a plain QLabel subclass that takes its text from
 * the caller and has no tone.
 */
#pragma once

#include <QLabel>
#include <QString>

#include "availability/driver_availability_request.h"
#include "documents/compliance_score.h"
#include "documents/driver_compliance.h"
#include "incidents/incident.h"
#include "widgets/office_style.h"

// What a status chip reads and the tone it is drawn in.
struct StatusChipStyle
{
    QString label;
    StatusTone tone = StatusTone::neutral;

    // Two styles are equal only when both the label and the tone match.
    bool operator==(const StatusChipStyle &) const = default;
};

namespace StatusChipStyles {
// The argument's enum type picks the overload, so a further kind of status needs its own overload
// here before a chip can be built from it.
StatusChipStyle of(ComplianceRecordStatus status);
StatusChipStyle of(ComplianceRiskSeverity severity);
StatusChipStyle of(ComplianceScoreBand band);
StatusChipStyle of(AvailabilityRequestStatus status);
StatusChipStyle of(IncidentStatus status);
} // namespace StatusChipStyles

// A fully rounded pill: fill and border from the tone, the label in small bold text in the tone.
class OfficeStatusChip : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeStatusChip)

public:
    // The style is given once and has no setter here; a status that changes calls for another
    // chip.
    explicit OfficeStatusChip(StatusChipStyle style, QWidget *parent = nullptr);
    ~OfficeStatusChip() override;

    StatusChipStyle chipStyle() const { return m_style; }

private:
    // Kept so that chipStyle can report what the chip was built from.
    StatusChipStyle m_style;
};

class OfficeComplianceStatusChip final : public OfficeStatusChip
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeComplianceStatusChip)

public:
    // The status is mapped before the base is constructed and is not stored; only the resulting
    // style is.
    explicit OfficeComplianceStatusChip(ComplianceRecordStatus status, QWidget *parent = nullptr)
        : OfficeStatusChip(StatusChipStyles::of(status), parent)
    { }
    ~OfficeComplianceStatusChip() override;
};

class OfficeComplianceSeverityChip final : public OfficeStatusChip
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeComplianceSeverityChip)

public:
    explicit OfficeComplianceSeverityChip(ComplianceRiskSeverity severity,
                                          QWidget *parent = nullptr)
        : OfficeStatusChip(StatusChipStyles::of(severity), parent)
    { }
    ~OfficeComplianceSeverityChip() override;
};

class OfficeComplianceBandChip final : public OfficeStatusChip
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeComplianceBandChip)

public:
    explicit OfficeComplianceBandChip(ComplianceScoreBand band, QWidget *parent = nullptr)
        : OfficeStatusChip(StatusChipStyles::of(band), parent)
    { }
    ~OfficeComplianceBandChip() override;
};

class OfficeAvailabilityStatusChip final : public OfficeStatusChip
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAvailabilityStatusChip)

public:
    explicit OfficeAvailabilityStatusChip(AvailabilityRequestStatus status,
                                          QWidget *parent = nullptr)
        : OfficeStatusChip(StatusChipStyles::of(status), parent)
    { }
    ~OfficeAvailabilityStatusChip() override;
};

// A small outlined chip on white ("Built-in", "Active", "Inactive").
class OfficeAvailabilityBuiltinChip final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAvailabilityBuiltinChip)

public:
    // Takes free text, as there is no enum behind it.
    explicit OfficeAvailabilityBuiltinChip(const QString &label, QWidget *parent = nullptr);
    ~OfficeAvailabilityBuiltinChip() override;
};
