#include "screens/office/rota/office_rota_day_views.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "rota/office_rota_presentation.h"
#include "rota/shift_formatters.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_style.h"

namespace office_rota_day_views_detail {

namespace P = OfficePalette;

QLabel *rotaDayLabel(const QString &text, int size, QFont::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    // The app's style sheet overrides palette colours.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(P::css(color)));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QPushButton *rotaChipButton(const QString &text, const char *name, const QColor &color)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                         "border: none; font-weight: 600; min-height: 28px; "
                                         "padding: 0px 6px; }")
                              .arg(P::css(color)));
    return button;
}

QString rotaDayChipStyle(bool selected, int size)
{
    return selected ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid "
                                     "%2; border-radius: 10px; font-size: %3px; font-weight: 600; "
                                     "min-height: 36px; padding: 0px 6px; }")
                          .arg(P::css(P::statusBackground(P::brandBlue)), P::css(P::brandBlue))
                          .arg(size)
                    : QStringLiteral("QPushButton { background: white; color: %1; border: 1px "
                                     "solid %2; border-radius: 10px; font-size: %3px; "
                                     "min-height: 36px; padding: 0px 6px; }")
                          .arg(P::css(P::ink), P::css(P::borderBlue))
                          .arg(size);
}

} // namespace office_rota_day_views_detail

namespace ordv = office_rota_day_views_detail;

OfficeRotaDaySelector::OfficeRotaDaySelector(const CompanyClock &clock,
                                             const QList<CompanyDateTime> &days,
                                             const QDate &selected, bool compact, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rotaDaySelector"));
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("rotaDayChipStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const CompanyDateTime &day : days) {
        const QDate date = OfficeRotaPresentation::dayDate(clock, day);
        auto *chip = new QPushButton(clock.formatDayLabel(clock.combineLocal(date, 12, 0)));
        chip->setObjectName(QStringLiteral("rotaDayChip"));
        const bool isSelected = date == selected;
        chip->setProperty("selected", isSelected);
        chip->setProperty("date", date);
        QString style = ordv::rotaDayChipStyle(isSelected, compact ? 12 : 13);
        if (compact) {
            // The text's room is the style sheet's to give: a width set on the chip gave way to
            // the application sheet's minimum when the chip was polished, and every label was
            // cut at both ends ("on 3 Ma"). Measured in the font the sheet draws it in.
            QFont drawn = chip->font();
            drawn.setPixelSize(12);
            drawn.setWeight(QFont::DemiBold);
            const int room = QFontMetrics(drawn).horizontalAdvance(chip->text()) + 12;
            style += QStringLiteral("QPushButton { min-width: %1px; max-width: %1px; }").arg(room);
        }
        chip->setStyleSheet(style);
        chip->setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Ignored,
                            QSizePolicy::Fixed);
        connect(chip, &QPushButton::clicked, this, [this, date] { Q_EMIT daySelected(date); });
        row->addWidget(chip, compact ? 0 : 1);
        m_chips.append(chip);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (!compact) {
        outer->addWidget(strip);
        return;
    }
    row->addStretch(1);
    // The week runs past a phone's edge.
    outer->addWidget(officeSidewaysStrip(strip, QStringLiteral("rotaDayChipsScroll")));
}

OfficeRotaDaySelector::~OfficeRotaDaySelector() = default;

OfficeRotaShiftCard::OfficeRotaShiftCard(const Shift &shift, const CompanyClock &clock,
                                         const QHash<QString, QString> &registrations,
                                         const QList<ShiftNotePreset> &presets, QWidget *parent)
    : QFrame(parent)
{
    namespace R = OfficeRotaPresentation;
    setObjectName(QStringLiteral("rotaShiftCard"));
    setProperty("shiftId", shift.id);
    const QColor accent = QColor::fromRgba(R::accent(shift, presets));
    setStyleSheet(QStringLiteral("#rotaShiftCard { background: %1; border: 1px solid %2; "
                                 "border-radius: 12px; }")
                      .arg(ordv::P::css(ordv::P::statusBackground(accent)),
                           ordv::P::css(ordv::P::statusBorder(accent))));
    const R::ChipActions actions = R::chipActions(shift);
    m_editable = actions.edit;
    if (m_editable)
        setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 8, 6);
    layout->setSpacing(2);
    auto *top = new QHBoxLayout;
    QLabel *schedule = ordv::rotaDayLabel(ShiftFormatters::scheduleLabel(shift, clock), 13,
                                          QFont::Bold, ordv::P::ink);
    schedule->setObjectName(QStringLiteral("rotaShiftSchedule"));
    if (!actions.edit) {
        QFont struck = schedule->font();
        struck.setStrikeOut(true);
        schedule->setFont(struck);
    }
    top->addWidget(schedule, 1);
    if (actions.drag)
        top->addWidget(MaterialIcons::label(QStringLiteral("drag_indicator"), 16, ordv::P::slate));
    layout->addLayout(top);
    const QString notes = shift.notes.value_or(QString()).trimmed();
    const std::optional<QString> nonWorking = ShiftFormatters::rotaNonWorkingLabel(shift, clock);
    const std::optional<QString> vehicle = ShiftFormatters::vehicleDisplay(shift, registrations);
    for (const QString &line :
         {notes, nonWorking.value_or(QString()), vehicle.value_or(QString())}) {
        if (!line.isEmpty())
            layout->addWidget(ordv::rotaDayLabel(line, 12, QFont::Normal, ordv::P::slate));
    }
    if (shift.isStandbyConfirmed())
        layout->addWidget(
            ordv::rotaDayLabel(QStringLiteral("Confirmed"), 12, QFont::Bold, ordv::P::green));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    if (actions.remove) {
        buttons->addWidget(
            ordv::rotaDayLabel(QStringLiteral("Cancelled"), 12, QFont::Normal, ordv::P::slate));
        buttons->addStretch(1);
        QPushButton *remove
            = ordv::rotaChipButton(QStringLiteral("Delete"), "rotaShiftDelete", ordv::P::red);
        connect(remove, &QPushButton::clicked, this, &OfficeRotaShiftCard::deleteRequested);
        buttons->addWidget(remove);
    } else {
        buttons->addStretch(1);
        if (actions.confirm) {
            QPushButton *confirm = ordv::rotaChipButton(QStringLiteral("Confirm"),
                                                        "rotaShiftConfirm", ordv::P::actionBlue);
            connect(confirm, &QPushButton::clicked, this, &OfficeRotaShiftCard::confirmRequested);
            buttons->addWidget(confirm);
        }
        if (actions.swap) {
            QPushButton *swap = ordv::rotaChipButton(QStringLiteral("Swap"), "rotaShiftSwap",
                                                     ordv::P::actionBlue);
            connect(swap, &QPushButton::clicked, this, &OfficeRotaShiftCard::swapRequested);
            buttons->addWidget(swap);
        }
        QPushButton *cancel = ordv::rotaChipButton(QStringLiteral("Cancel"), "rotaShiftCancel",
                                                   ordv::P::actionBlue);
        connect(cancel, &QPushButton::clicked, this, &OfficeRotaShiftCard::cancelRequested);
        buttons->addWidget(cancel);
    }
    layout->addLayout(buttons);
}

OfficeRotaShiftCard::~OfficeRotaShiftCard() = default;

void OfficeRotaShiftCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_editable && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        Q_EMIT editRequested();
}

OfficeRotaDayList::OfficeRotaDayList(std::shared_ptr<const OfficeRotaData> data,
                                     const CompanyClock &clock, const CompanyDateTime &day,
                                     bool compact, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rotaDayList"));
    QHash<QString, QString> registrations;
    for (const Vehicle &vehicle : data->vehicles)
        registrations.insert(vehicle.id, vehicle.registration);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(compact ? 12 : 16, 8, compact ? 12 : 16, 8);
    layout->setSpacing(0);
    for (qsizetype index = 0; index < data->drivers.size(); ++index) {
        const AppUser driver = data->drivers.at(index);
        if (index > 0) {
            auto *line = new QFrame;
            line->setObjectName(QStringLiteral("rowDivider"));
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                                    .arg(ordv::P::css(ordv::P::borderBlue)));
            layout->addWidget(line);
        }
        QLabel *name
            = ordv::rotaDayLabel(driver.displayName, compact ? 16 : 18, QFont::Bold, ordv::P::ink);
        name->setObjectName(QStringLiteral("rotaDayDriverName"));
        name->setContentsMargins(0, 10, 0, 0);
        layout->addWidget(name);
        auto *cell = new QWidget;
        cell->setObjectName(QStringLiteral("rotaDayCell"));
        cell->setProperty("driverId", driver.id);
        cell->setMinimumHeight(kMinimumCellHeight);
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(kCellPadding, kCellPadding, kCellPadding, kCellPadding);
        cellLayout->setSpacing(4);
        for (const Shift &shift :
             OfficeRotaPresentation::cellShifts(data->shifts, driver.id, day, clock)) {
            auto *card = new OfficeRotaShiftCard(shift, clock, registrations, data->presets);
            connect(card, &OfficeRotaShiftCard::editRequested, this,
                    [this, shift] { Q_EMIT editRequested(shift); });
            connect(card, &OfficeRotaShiftCard::confirmRequested, this,
                    [this, shift] { Q_EMIT confirmRequested(shift); });
            connect(card, &OfficeRotaShiftCard::swapRequested, this,
                    [this, shift] { Q_EMIT swapRequested(shift); });
            connect(card, &OfficeRotaShiftCard::cancelRequested, this,
                    [this, shift] { Q_EMIT cancelRequested(shift); });
            connect(card, &OfficeRotaShiftCard::deleteRequested, this,
                    [this, shift] { Q_EMIT deleteRequested(shift); });
            cellLayout->addWidget(card);
        }
        auto *add = new QPushButton(QStringLiteral("Add"));
        add->setObjectName(QStringLiteral("rotaDayAddButton"));
        add->setAccessibleName(QStringLiteral("Add shift for ") + driver.displayName);
        add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, ordv::P::actionBlue));
        add->setProperty("variant", QStringLiteral("text"));
        add->setFixedHeight(kAddButtonHeight);
        // The app's buttons are taller; a cell's "Add" is a line of its own.
        add->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; "
                                          "padding-top: 0px; padding-bottom: 0px; }")
                               .arg(kAddButtonHeight));
        connect(add, &QPushButton::clicked, this,
                [this, driver, day] { Q_EMIT addRequested(driver, day); });
        cellLayout->addWidget(add, 0, Qt::AlignLeft);
        layout->addWidget(cell);
    }
    layout->addStretch(1);
}

OfficeRotaDayList::~OfficeRotaDayList() = default;
