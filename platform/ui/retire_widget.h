#pragma once

class QWidget;

namespace platform::ui {

// Takes a widget off its page at once (hidden, no parent, so nothing finds it in the page's
// children) and deletes it on the next turn of the event loop, so that a handler of one of its
// own buttons can still return through it. Null does nothing.
void retireWidget(QWidget *widget);

} // namespace platform::ui
