#pragma once

#include <QString>
#include <memory>

#include "platform/routing/route.h"

class QWidget;

// A page that shows only its title: the place of a screen that is not built yet.
QWidget *makePlainPage(const QString &title);
std::shared_ptr<const platform::PageBuilder> plainPage(QString title);
