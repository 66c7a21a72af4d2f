#include "widgets/picker_combo_box.h"

#include <QPainter>
#include <QPointer>

#include "app/target_platform.h"
#include "platform/async/detached.h"
#include "platform/ui/picker_sheet.h"
#include "widgets/office_style.h"

namespace {

platform::ui::PickerForm pickerFormOfBuild()
{
    return buildTargetPlatform() == TargetPlatform::phone ? platform::ui::PickerForm::touch
                                                          : platform::ui::PickerForm::desktop;
}

// Every picker of the process, these fields and the dialogs' date and time pickers alike, follows
// the build's target, read each time one opens so that a test switching the target switches them.
// Installed as the library loads: the dialogs below the application cannot ask the build.
[[maybe_unused]] const bool kPickerFormFollowsBuild = [] {
    platform::ui::setPickerFormSource(&pickerFormOfBuild);
    return true;
}();

} // namespace

PickerComboBox::PickerComboBox(QWidget *parent)
    : QComboBox(parent)
{
    applyForm();
}

PickerComboBox::~PickerComboBox() = default;

void PickerComboBox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (!m_touchForm)
        return;
    // A chevron where the desktop's arrow was: the field opens a list.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(isEnabled() ? AppPalette::slate : AppPalette::grey, 2, Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    const QPointF centre(width() - 22.0, height() / 2.0);
    const QPointF chevron[]
        = {centre + QPointF(-5, -2.5), centre + QPointF(0, 2.5), centre + QPointF(5, -2.5)};
    painter.drawPolyline(chevron, 3);
}

void PickerComboBox::showPopup()
{
    if (platform::ui::pickerForm() != platform::ui::PickerForm::touch) {
        QComboBox::showPopup();
        return;
    }
    // One sheet at a time: a second tap while it rises does nothing.
    if (m_pickerOpen)
        return;
    platform::runDetached(pickInSheet(), QStringLiteral("drop-down picker"));
}

QCoro::Task<> PickerComboBox::pickInSheet()
{
    QPointer<PickerComboBox> self(this);
    m_pickerOpen = true;
    platform::ui::SheetChoiceRequest request;
    request.title = !m_pickerTitle.isEmpty() ? m_pickerTitle : accessibleName();
    for (int index = 0; index < count(); ++index)
        request.options.append(itemText(index));
    request.current = currentIndex();
    const std::optional<int> chosen
        = co_await platform::ui::chooseInSheet(QPointer<QWidget>(this), std::move(request));
    if (!self)
        co_return;
    m_pickerOpen = false;
    if (!chosen || *chosen < 0 || *chosen >= count())
        co_return;
    setCurrentIndex(*chosen);
    emit activated(*chosen);
    emit textActivated(itemText(*chosen));
}

void PickerComboBox::applyForm()
{
    m_touchForm = pickerFormOfBuild() == platform::ui::PickerForm::touch;
    if (!m_touchForm)
        return;
    // The field looks like the theme's inputs, tall enough for a thumb.
    setMinimumHeight(48);
    setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; "
                                 "border-radius: 16px; min-height: 46px; padding: 0 14px; "
                                 "font-size: 16px; }"
                                 "QComboBox::drop-down { border: none; width: 36px; }"
                                 "QComboBox::down-arrow { image: none; width: 0; height: 0; }")
                      .arg(AppPalette::css(AppPalette::paleBlue), AppPalette::css(AppPalette::ink),
                           AppPalette::css(AppPalette::borderBlue)));
}
