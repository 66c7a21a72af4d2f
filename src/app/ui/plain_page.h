#pragma once

#include <QString>
#include <memory>

#include "platform/routing/route.h"

class QWidget;

// A page that shows only its title: the place of a screen that is not built yet.
QWidget *makePlainPage(const QString &title);
std::shared_ptr<const platform::PageBuilder> plainPage(QString title);
// The same for a driver page that opens over the tabs, with a back arrow that closes it (or,
// when it was reached directly, goes to the driver home).
std::shared_ptr<const platform::PageBuilder> plainDriverPage(QString title);
