#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/checklist_template_document.h"
#include "checks/walkaround_check.h"
#include "fleet/vehicle.h"

namespace platform {
class PreferencesStore;
}

// The last published checklist fetched per vehicle type, on this device. One document per type
// whatever workplace or feature set fetched it: the features are applied again on every use.
// Nothing expires.
class ChecklistTemplateCache
{
public:
    static inline const QString keyPrefix = QStringLiteral("plimsorra_checklist_template_v1_");
    static inline const QString indexKey = QStringLiteral("plimsorra_checklist_template_index_v1");

    // Over the platform's preferences store, looked up at each call.
    ChecklistTemplateCache() = default;
    explicit ChecklistTemplateCache(std::shared_ptr<platform::PreferencesStore> store);

    // None for an absent, unreadable or sectionless entry.
    std::optional<ChecklistTemplateDocument> load(const QString &vehicleTypeName) const;
    // Refuses (false) anything but a published document with an id, a type and sections. An
    // index that is not an object fails the call after the document itself was written.
    bool save(const ChecklistTemplateDocument &document) const;

private:
    std::shared_ptr<platform::PreferencesStore> store() const;

    std::shared_ptr<platform::PreferencesStore> m_store;
};

// Which checklist a driver runs on a vehicle: the office's assignment, the workplace's published
// template, the device's cache, the built-in catalog, and at last a fixed list, so a check can
// always run. Cheap; a screen makes its own and holds the document it started with.
class ChecklistTemplateService
{
public:
    ChecklistTemplateService() = default;
    explicit ChecklistTemplateService(ChecklistTemplateCache cache);

    // Never fails: each source's failure is logged and the next one is tried.
    QCoro::Task<ChecklistTemplateDocument> resolveForVehicle(Vehicle vehicle);
    // Warms the cache for every type with a built-in template, all in one call.
    QCoro::Task<> refreshPublishedTemplates();

    // Once held, every later resolution on this object answers it.
    void holdDocument(ChecklistTemplateDocument document) { m_held = std::move(document); }
    const std::optional<ChecklistTemplateDocument> &heldDocument() const { return m_held; }
    void releaseDocument() { m_held.reset(); }

    // The driver's starting answers: every fault check, all clear.
    static QList<ChecklistItem> itemsForDriverUi(const ChecklistTemplateDocument &document);
    // The offline list of last resort (24 items); the type name is "unknown" without a type.
    static ChecklistTemplateDocument legacyDocument(const QString &vehicleTypeName);
    // The document with only the items whose feature the vehicle has (or that need none).
    static ChecklistTemplateDocument filteredForFeatures(const ChecklistTemplateDocument &document,
                                                         const VehicleFeatures &features);

private:
    ChecklistTemplateCache m_cache;
    std::optional<ChecklistTemplateDocument> m_held;
};
