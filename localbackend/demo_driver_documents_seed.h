#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the driver's announcements, documents, incidents and compliance pages show, once per
// day, after the workplace.
void seedDemoDriverDocuments(LocalBackend &backend, const QDate &today);

} // namespace localbackend
