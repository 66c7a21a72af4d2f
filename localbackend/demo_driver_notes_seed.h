#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the driver-notes pages show: the note types and categories a company starts with,
// and notes around today: follow-ups overdue, due today and later, a meeting next week, a review
// with its scores, a note with a file, a commendation, a completed and an archived note, each with
// its history. Ids come from the day, so a second start lays nothing twice.
void seedDemoDriverNotes(LocalBackend &backend, const QDate &today);

} // namespace localbackend
