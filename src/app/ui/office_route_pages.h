#pragma once

#include <QString>

#include "app/office_routes.h"

class QWidget;

// The page an office route builds. Screens that are not built yet show their title.
namespace OfficeRoutePages {
QWidget *build(const OfficeRouteMatch &match, QWidget *parent = nullptr);
// The announcement pages; null for any other route.
QWidget *buildAnnouncementPage(const OfficeRouteMatch &match, QWidget *parent);
// Matches the location and builds its page; null when no office route matches.
QWidget *buildFor(const QString &location, QWidget *parent = nullptr);
} // namespace OfficeRoutePages
