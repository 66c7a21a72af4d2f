#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the driver's announcements, documents, incidents and compliance pages show, once per
// day, after the workplace: a critical notice and one to acknowledge for every driver, a company
// document with its file assigned to all drivers, the demo driver's compliance records and an
// unfinished incident report of theirs.
void seedDemoDriverDocuments(LocalBackend &backend, const QDate &today);

} // namespace localbackend
