#pragma once

#include <QDate>

namespace localbackend {

class LocalBackend;

// Lays what the vehicle list and vehicle page show beyond the workplace's own vehicles: a parked
// (inactive) van, a restricted minibus with accessibility and AdBlue flags and an assigned
// checklist template, and, on a day whose other seeds put no vehicle in use, a use of it in
// progress by a driver on shift today, so every list filter and the page's sign-off have something
// to show. The vehicles are laid once; the use at most once per day.
void seedDemoFleet(LocalBackend &backend, const QDate &today);

} // namespace localbackend
