/*
 * Picks the geofence service for the process; the test-run check comes first, so a phone build
 * under the test runner also gets the mock.
 */
#include "attendance/geofence_service.h"

#include "app/target_platform.h"
#include "attendance/mock_geofence_service.h"
#include "attendance/region_monitor_geofence_service.h"
#include "platform/diagnostics/test_run.h"

std::unique_ptr<GeofenceService> createDefaultGeofenceService()
{
    if (platform::isTestRun())
        return std::make_unique<MockGeofenceService>();
    if (buildTargetPlatform() == TargetPlatform::phone)
        return std::make_unique<RegionMonitorGeofenceService>();
    return std::make_unique<MockGeofenceService>(MockGeofenceService::desktopReadiness());
}
