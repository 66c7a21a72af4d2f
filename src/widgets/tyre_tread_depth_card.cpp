/*
 * Shows one tread depth field per wheel position and reports each edit as a parsed reading. Typing
 * or toggling N/A updates the row's reading, redraws the row and emits readingChanged, which the
 * card passes on unchanged. In the other direction the card's setReadings creates the rows when
 * the set of positions or the labelling changes, and otherwise updates them in place. Such updates
 * emit nothing, so an owner can answer readingChanged with setReadings without causing a loop.
 */
#include "widgets/tyre_tread_depth_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "checks/check_formatters.h"
#include "checks/tyre_tread_depth.h"
#include "platform/ui/retire_widget.h"
#include "widgets/office_style.h"
#include "widgets/unit_suffix.h"

namespace {

// The reading's value as a row first shows it: no decimals when whole, else one.
QString treadRowText(const TyreTreadReading &reading)
{
    if (!reading.millimetres)
        return {};
    const double mm = *reading.millimetres;
    // 8.0 becomes "8" and 7.5 stays "7.5". 2.96 is not whole, so it is rounded to one decimal and
    // reads "3.0".
    if (mm == double(qint64(mm)))
        return QString::number(qint64(mm));
    return QString::number(mm, 'f', 1);
}

} // namespace

TyreTreadDepthRow::TyreTreadDepthRow(TyreTreadReading reading, const QString &label,
                                     bool allowNotApplicable, QWidget *parent)
    : QWidget(parent)
    , m_reading(std::move(reading))
{
    setObjectName(QStringLiteral("treadRow"));
    setProperty("position", m_reading.position);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = OfficeFonts::wrappedLabel(label, AppType::body, AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("treadRowLabel"));
    layout->addWidget(title);
    auto *line = new QHBoxLayout;
    m_field = new QLineEdit(treadRowText(m_reading));
    m_field->setObjectName(QStringLiteral("treadDepthEdit"));
    m_field->setAccessibleName(label);
    // Only limits which characters can be entered. An empty text or "1.2.3" passes here and is
    // left for parseMm to judge.
    m_field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), m_field));
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited comes only from the user's typing, unlike textChanged, so setText and clear in
    // this class do not run onEdited.
    connect(m_field, &QLineEdit::textEdited, this, &TyreTreadDepthRow::onEdited);
    line->addWidget(m_field, 1);
    // Where N/A is not allowed m_chip stays null, so it has to be tested before use.
    if (allowNotApplicable) {
        auto *chip = new QPushButton(QStringLiteral("N/A"));
        chip->setObjectName(QStringLiteral("treadNotApplicableChip"));
        chip->setCheckable(true);
        // Set before connecting, so the initial state is not reported as a toggle.
        chip->setChecked(m_reading.notApplicable);
        connect(chip, &QPushButton::toggled, this, &TyreTreadDepthRow::onChipToggled);
        m_chip = chip;
        line->addWidget(chip);
    }
    layout->addLayout(line);
    m_error = OfficeFonts::wrappedLabel(QString(), AppType::caption, AppWeight::regular,
                                        AppPalette::red);
    m_error->setObjectName(QStringLiteral("treadErrorLabel"));
    layout->addWidget(m_error);
    refresh();
}

TyreTreadDepthRow::~TyreTreadDepthRow() = default;

QString TyreTreadDepthRow::errorText() const
{
    // A missing depth is no range error, and both limits themselves are accepted.
    const std::optional<double> mm = m_reading.millimetres;
    if (!mm || (*mm >= TyreTreadDepth::minAcceptedMm && *mm <= TyreTreadDepth::maxAcceptedMm))
        return {};
    return QStringLiteral("0–") + QString::number(TyreTreadDepth::maxAcceptedMm, 'f', 0)
        + QStringLiteral(" mm");
}

QColor TyreTreadDepthRow::valueColor() const
{
    if (!m_reading.millimetres)
        return AppPalette::ink;
    // The legal minimum has to be tested first, as the lower depths would otherwise be caught by
    // the advisory test and drawn amber. Both tests are strict: a depth exactly at the legal
    // minimum is not red.
    if (*m_reading.millimetres < TyreTreadDepth::legalMinimumMm)
        return QColor::fromRgba(AppPaletteArgb::red);
    if (*m_reading.millimetres < TyreTreadDepth::advisoryLimitMm)
        return QColor::fromRgba(AppPaletteArgb::amber);
    return AppPalette::ink;
}

void TyreTreadDepthRow::onEdited(const QString &text)
{
    // Text that does not parse yields a reading without a depth, and typing always takes the
    // reading out of N/A.
    const std::optional<double> parsed = TyreTreadDepth::parseMm(text);
    m_reading = m_reading.copyWith(parsed, !parsed.has_value(), false);
    refresh();
    emit readingChanged(m_reading);
}

void TyreTreadDepthRow::onChipToggled(bool checked)
{
    // A toggle that agrees with the reading brings nothing new and is not reported.
    if (checked == m_reading.notApplicable)
        return;
    if (checked) {
        m_reading = m_reading.copyWith(std::nullopt, true, true);
        // clear does not emit textEdited. If it did, onEdited would turn N/A off again straight
        // away.
        m_field->clear();
    } else {
        m_reading = m_reading.copyWith(std::nullopt, false, false);
    }
    refresh();
    emit readingChanged(m_reading);
}

// Takes the owner's reading without emitting readingChanged. The typed text is compared by its
// parsed value: "5.0" stays when the reading is 5, where rewriting it would turn it into "5" under
// the user's cursor. Text that does not parse likewise stays when the reading has no depth.
void TyreTreadDepthRow::setReading(const TyreTreadReading &reading)
{
    m_reading = reading;
    if (reading.notApplicable) {
        if (!m_field->text().isEmpty())
            m_field->clear();
    } else if (TyreTreadDepth::parseMm(m_field->text()) != reading.millimetres) {
        // The texts are compared as well because of rounding: a reading of 2.96 shows as "3.0",
        // which parses to 3, so the values differ on every update although the field is already
        // right.
        const QString text = treadRowText(reading);
        if (text != m_field->text()) {
            m_field->setText(text);
            m_field->setCursorPosition(int(text.size()));
        }
    }
    if (m_chip) {
        // setChecked would otherwise emit toggled for a change that came from the owner.
        const QSignalBlocker quiet(m_chip);
        m_chip->setChecked(reading.notApplicable);
    }
    refresh();
}

// Derives everything shown, apart from the field's text and the chip, from m_reading, so it has to
// run after each change to the reading.
void TyreTreadDepthRow::refresh()
{
    m_field->setEnabled(!m_reading.notApplicable);
    m_field->setPlaceholderText(m_reading.notApplicable ? QStringLiteral("N/A")
                                                        : QStringLiteral("mm"));
    UnitSuffix::set(m_field, m_reading.notApplicable ? QString() : QStringLiteral("mm"));
    // The theme's style sheet gives every field its text colour, so a palette would never show:
    // the field's own sheet wins over it.
    m_field->setStyleSheet(
        QStringLiteral("QLineEdit { color: %1; }").arg(AppPalette::css(valueColor())));
    const QString error = errorText();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

// Leaves the card with a header and no rows until setReadings is called.
TyreTreadDepthCard::TyreTreadDepthCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tyreTreadDepthCard"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    header->addWidget(
        MaterialIcons::label(QStringLiteral("tire_repair"), 22, AppPalette::brandBlue));
    header->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Tyre tread depth"),
                                                AppType::bodyLarge, AppWeight::bold,
                                                AppPalette::ink),
                      1);
    auto *badge = new QLabel(QStringLiteral("Required"));
    badge->setObjectName(QStringLiteral("requiredBadgeLabel"));
    header->addWidget(badge);
    layout->addLayout(header);
    // The minimum in this text comes from the same constant that turns a value red, so the two
    // cannot drift apart.
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Record the lowest tread depth (mm) from each tyre. PSV legal minimum is ")
            + TyreTreadDepth::formatMm(TyreTreadDepth::legalMinimumMm) + QLatin1Char('.'),
        AppType::label, AppWeight::regular, AppPalette::slate));
    m_rowsLayout = new QVBoxLayout;
    layout->addLayout(m_rowsLayout);
}

TyreTreadDepthCard::~TyreTreadDepthCard() = default;

void TyreTreadDepthCard::setReadings(const QList<TyreTreadReading> &readings, bool includeDualRear,
                                     bool includeSpare)
{
    const QStringList positions = TyreTreadDepth::positions(includeDualRear, includeSpare);
    // A position with no reading gets an empty one that carries just its name, so each row knows
    // its position and can be matched again on the next call.
    auto readingOf = [&](const QString &position) {
        TyreTreadReading fresh;
        fresh.position = position;
        return TyreTreadDepth::readingFor(readings, position).value_or(fresh);
    };
    // The dual rear flag is compared too, since it changes the row labels, which are set only when
    // a row is constructed.
    if (positions != m_positions || includeDualRear != m_dualRear) {
        // Out of the card at once, so the new rows are the only ones to find.
        for (TyreTreadDepthRow *row : std::as_const(m_rows))
            platform::ui::retireWidget(row);
        m_rows.clear();
        for (const QString &position : positions) {
            // The spare wheel alone gets the N/A chip. New rows take their reading in the
            // constructor, which is why this branch returns without calling setReading.
            auto *row = new TyreTreadDepthRow(readingOf(position),
                                              TyreTreadDepth::label(position, includeDualRear),
                                              position == TyreTreadDepth::spareWheel);
            connect(row, &TyreTreadDepthRow::readingChanged, this,
                    &TyreTreadDepthCard::readingChanged);
            m_rowsLayout->addWidget(row);
            m_rows.append(row);
        }
        m_positions = positions;
        m_dualRear = includeDualRear;
        return;
    }
    // The rows are kept, along with focus and typed text. Each is matched by its own position, so
    // the order of the readings passed in does not matter.
    for (TyreTreadDepthRow *row : std::as_const(m_rows))
        row->setReading(readingOf(row->reading().position));
}
