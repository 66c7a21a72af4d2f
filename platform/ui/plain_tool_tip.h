#pragma once

#include <QString>

namespace platform::ui {

// A tool tip that shows the text as written. A tool tip reads its text as markup whenever the
// text looks like markup, so a name or note typed as "<b>..." would be drawn bold: such a text is
// escaped and handed over as markup of its own. Any other text is handed over as it is.
QString plainToolTip(const QString &text);

} // namespace platform::ui
