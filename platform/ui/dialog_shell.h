#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <chrono>

class QDialog;
class QWidget;

namespace platform::ui {

// How the shell lays a dialog over its window: a framed box centred in the window, or a sheet
// rising from the window's bottom edge with a drag handle at its top.
enum class DialogPresentation { dialog, sheet };

// Windows narrower than this are phones: dialogs and sheets take the window's full width.
inline constexpr int kPhoneShellWidth = 600;
// The gap a dialog keeps from the window's edges on the desktop and on a phone.
inline constexpr int kDesktopShellInset = 24;
inline constexpr int kPhoneShellInset = 8;
// A sheet is as wide as this on the desktop (or as its content asks), and at most this part of
// the window's height.
inline constexpr int kDesktopSheetWidth = 640;
inline constexpr double kSheetHeightShare = 0.86;

// Where a dialog of the wanted size sits in a window whose usable area is `area` (both in the
// same coordinates): never outside the area, centred in it (a sheet against its bottom edge),
// full width on a phone.
QRect dialogShellFrame(const QRect &area, const QSize &wanted, DialogPresentation presentation);

// Marks the dialog as a sheet (or back as a dialog); read when it is opened.
void setDialogPresentation(QDialog *dialog, DialogPresentation presentation);

// Makes the sheet open at a share of its window's height whatever its contents ask (they scroll),
// and lets its handle drag it between the least and the most share; let go below the least, it
// closes as Escape would. Read when it is opened.
void setSheetHeights(QDialog *dialog, double opening, double least, double most);

// Opens the dialog window-modal in the shell without waiting: over a dimmed page, framed, inside
// its window, its contents scrolling when they are taller than the window and its button boxes
// kept below them, inside the frame. It follows its window when that moves or resizes. Once the
// user has pressed anything in it, a change of its contents' height (a field's sentence showing)
// moves its top edge, never the buttons along its bottom. Every dialog of the program opens
// through here (openAndAwait does). A dialog that is not a window but a layer of one (a picker
// sheet) is only opened: it draws its own frame and dimming.
void openInShell(QDialog *dialog);

// The dialog the shell shows topmost over this window (or over a dialog of it); none when none.
QDialog *topmostShellDialog(QWidget *window);

// Shows a short message inside a shell dialog, floating just above its buttons (so nothing
// moves), for a while; a newer one replaces it. False when the dialog was not opened in the shell.
bool showShellMessage(QDialog *dialog, const QString &text, std::chrono::milliseconds duration);

// Scrolls a shell dialog's contents so the widget (a field's message, typically) is in view.
void revealInDialog(QWidget *widget);

} // namespace platform::ui
