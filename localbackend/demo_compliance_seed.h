#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the compliance score, the driver compliance records and the company documents pages
// show: built-in and custom compliance types, drivers' records of every status with evidence and
// history, open risks that lead to pages of the app, weekly score snapshots, and documents (one
// family at its second version, one archived) with drivers' receipts. Laid once.
void seedDemoCompliance(LocalBackend &backend, const QDate &today);

} // namespace localbackend
