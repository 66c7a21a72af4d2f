#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "rota/shift_note_preset.h"
#include "rota/shift_repository.h"
#include "rota/shift_service.h"
#include "sites/job_clock_out_zone.h"
#include "sites/job_clock_out_zone_service.h"

class QLineEdit;
class QVBoxLayout;
class ShiftNoteCalendarColorBox;

// The company's job types on the settings page: each with its calendar colour, its clock-out
// zone and its active switch; new job types are added here, and the clock-out zones are drawn
// and attached through the zone editor. Every change is written at once, one call per action,
// and the list follows what each write answers without reloading.
class OfficeJobTypesCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeJobTypesCard)

public:
    OfficeJobTypesCard(ShiftService service, bool compact, QWidget *parent = nullptr);
    ~OfficeJobTypesCard() override;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const QList<ShiftNotePreset> &jobTypes() const { return m_presets; }
    const QList<JobClockOutZone> &zones() const { return m_zones; }

private:
    QCoro::Task<> _load();
    QCoro::Task<> _addPreset();
    QCoro::Task<std::optional<ShiftNotePreset>> _upsert(ShiftNotePresetUpsert upsert);
    void _remember(const ShiftNotePreset &preset);
    QCoro::Task<> _pickNewColour();
    QCoro::Task<> _pickColour(ShiftNotePreset preset);
    QCoro::Task<> _setColour(ShiftNotePreset preset, std::optional<quint32> colour);
    QCoro::Task<> _toggle(ShiftNotePreset preset, bool active);
    QCoro::Task<std::optional<JobClockOutZone>>
    _editZone(std::optional<JobClockOutZone> zone, std::optional<QString> initialName,
              std::optional<ShiftNotePreset> attachToPreset);
    QCoro::Task<> _editZoneOnly(std::optional<JobClockOutZone> zone);
    QCoro::Task<> _assignZone(ShiftNotePreset preset, std::optional<QString> zoneId);
    QCoro::Task<> _editClockOut(ShiftNotePreset preset);
    std::optional<JobClockOutZone> _namedZone(const QString &name) const;
    std::optional<JobClockOutZone> _zoneFor(const ShiftNotePreset &preset) const;
    std::optional<QString> _companyId() const;
    void render();
    QWidget *presetRow(const ShiftNotePreset &preset, bool withDivider);
    QWidget *zoneChips();

    ShiftService m_service;
    JobClockOutZoneService m_zoneService;
    QList<ShiftNotePreset> m_presets;
    QList<JobClockOutZone> m_zones;
    std::optional<quint32> m_newColour;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;
    QVBoxLayout *m_content = nullptr;
    // Kept across redraws so typing survives a write elsewhere on the card.
    QWidget *m_newRow = nullptr;
    QLineEdit *m_newName = nullptr;
    ShiftNoteCalendarColorBox *m_newColourBox = nullptr;
};
