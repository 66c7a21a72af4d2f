#pragma once

#include <QString>
#include <chrono>

class QWidget;

namespace platform::ui {

inline constexpr std::chrono::milliseconds transientMessageDuration{4000};

// Shows a short message along the bottom of the window for a while, over whatever is there (inside
// the dialog open over the window, above its buttons, when there is one);
// a newer message replaces the one showing. Without a window it goes to the debug log only.
void showTransientMessage(QWidget *window, const QString &text,
                          std::chrono::milliseconds duration = transientMessageDuration);

} // namespace platform::ui
