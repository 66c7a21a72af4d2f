#pragma once

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/ui/dialogs.h"

class QFrame;
class QVBoxLayout;

namespace platform::ui {

// How pickers ask: the desktop's pop-up lists, calendar and time field, or touch-sized sheets
// rising from the bottom of the window.
enum class PickerForm { desktop, touch };

// The form this process's pickers take, asked each time one opens (so a test may switch it). The
// application names where the answer comes from; until it does, the desktop form.
PickerForm pickerForm();
void setPickerFormSource(PickerForm (*source)());

// A sheet from the bottom of the host's window: it lies inside the window over the page, which it
// dims, and spans the window's width (a phone's; on a wider window at most maxPanelWidth,
// centred), at most 86 % of its height. A tap on the dimmed page or Escape dismisses it. It is a
// dialog opened with openAndAwait, living as a layer of the window rather than a window of its
// own, so the page's own dialogs shell and frame are not involved.
class PickerSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PickerSheet)

public:
    static constexpr int maxPanelWidth = 560;
    static constexpr double maxHeightShare = 0.86;

    PickerSheet(QWidget *host, const QString &title);
    ~PickerSheet() override;

    // The column under the title that the picker fills.
    QVBoxLayout *body() const { return m_body; }
    QFrame *panel() const { return m_panel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void coverWindow();

    QPointer<QWidget> m_window;
    QFrame *m_panel = nullptr;
    QVBoxLayout *m_body = nullptr;
};

// One choice among options, as touch-sized rows; the current one is marked. The index chosen, none
// when dismissed (or when the host went away).
struct SheetChoiceRequest
{
    QString title{};
    QStringList options{};
    int current = -1;
};

QCoro::Task<std::optional<int>> chooseInSheet(QPointer<QWidget> host, SheetChoiceRequest request);
// A month of day buttons within the request's bounds, with the previous and next month a tap away.
QCoro::Task<std::optional<QDate>> pickDateInSheet(QPointer<QWidget> host, DatePickRequest request);
// An hour column and a minute column.
QCoro::Task<std::optional<QTime>> pickTimeInSheet(QPointer<QWidget> host, QString title,
                                                  TimePickRequest request);

} // namespace platform::ui
