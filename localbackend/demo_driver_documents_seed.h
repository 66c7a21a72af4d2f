#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the driver's documents, incidents and compliance pages show, once per day, after the
// workplace: a company document with its file assigned to all drivers, the demo driver's
// compliance records and an unfinished incident report of theirs. The announcements to read and
// acknowledge come from the announcements seed.
void seedDemoDriverDocuments(LocalBackend &backend, const QDate &today);

} // namespace localbackend
