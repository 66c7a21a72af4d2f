#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays the office's announcements over the demo workplace, once, around `today`: a custom
// category that asks for acknowledgement, a draft, one scheduled three days on, one published
// yesterday at its second wording to three drivers (one has viewed it, one acknowledged it) and
// one archived last month.
void seedDemoAnnouncements(LocalBackend &backend, const QDate &today);

} // namespace localbackend
