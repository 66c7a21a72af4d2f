/*
 * Builds a complete dialog from one request in the constructor: optional title and text labels,
 * then a button for each action, in a right-aligned row or a column of left-aligned options. An
 * action is known by its position in the request: the click handler carries that index to
 * choose(), which stores it and accepts the dialog. Two switches turn an action's style into a
 * style sheet and into a name kept on the button as a property.
 */
#include "platform/ui/action_dialog.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::ui {

namespace {

// The theme's brand blue and error red; the dialog draws them itself so it looks the same
// whether or not the application's style sheet is loaded (tests, the start-up failure screen).
constexpr auto kTextStyle = "QPushButton { border: none; background: transparent; color: #1E88C7;"
                            " font-weight: 600; padding: 8px 16px; min-height: 32px; }"
                            "QPushButton:hover { background: rgba(30, 136, 199, 0.08); }";
constexpr auto kFilledStyle = "QPushButton { border: none; border-radius: 8px; background: #1E88C7;"
                              " color: white; font-weight: 600; padding: 8px 20px;"
                              " min-height: 32px; }";
constexpr auto kDestructiveStyle = "QPushButton { border: none; border-radius: 8px;"
                                   " background: #DC2626; color: white; font-weight: 600;"
                                   " padding: 8px 20px; min-height: 32px; }";

const char *styleSheetFor(DialogActionStyle style)
{
    switch (style) {
    case DialogActionStyle::text:
        return kTextStyle;
    case DialogActionStyle::filled:
        return kFilledStyle;
    case DialogActionStyle::destructive:
        return kDestructiveStyle;
    }
    // The switch has no default label, so a compiler can warn of an enumerator left out; a value
    // outside the enum falls back to the text look.
    return kTextStyle;
}

const char *styleName(DialogActionStyle style)
{
    switch (style) {
    case DialogActionStyle::text:
        return "text";
    case DialogActionStyle::filled:
        return "filled";
    case DialogActionStyle::destructive:
        return "destructive";
    }
    return "text";
}

} // namespace

ActionDialog::ActionDialog(const DialogRequest &request, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(request.title);
    setObjectName(QStringLiteral("actionDialog"));
    // Bound to the object name, so the white stays on the dialog and does not cascade into the
    // widgets inside it.
    setStyleSheet(QStringLiteral("QDialog#actionDialog { background: white; }"));
    setMinimumWidth(320);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);

    // An empty title or text gets no label at all, as an empty one would still take up a line and
    // the layout's spacing.
    if (!request.title.isEmpty()) {
        auto *title = new QLabel(request.title, this);
        title->setObjectName(QStringLiteral("dialogTitle"));
        title->setWordWrap(true);
        // Shown literally: by default a label guesses the format and could render tags in the
        // title as rich text.
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setPixelSize(20);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        layout->addWidget(title);
    }
    if (!request.text.isEmpty()) {
        auto *text = new QLabel(request.text, this);
        text->setObjectName(QStringLiteral("dialogText"));
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        layout->addWidget(text);
    }

    const bool list = request.layout == DialogLayout::optionList;
    QBoxLayout *row = list ? static_cast<QBoxLayout *>(new QVBoxLayout)
                           : static_cast<QBoxLayout *>(new QHBoxLayout);
    row->setSpacing(list ? 2 : 8);
    if (!list)
        row->addStretch(1);
    for (int index = 0; index < request.actions.size(); ++index) {
        const DialogAction &action = request.actions.at(index);
        auto *button = new QPushButton(action.label, this);
        button->setProperty("dialogAction", QString::fromLatin1(styleName(action.style)));
        QString sheet = QString::fromLatin1(styleSheetFor(action.style));
        if (list)
            sheet += QStringLiteral("QPushButton { text-align: left; }");
        button->setStyleSheet(sheet);
        button->setCursor(Qt::PointingHandCursor);
        if (action.current) {
            // Ticked and tinted, and said so to a screen reader.
            button->setText(action.label + QStringLiteral("  \u2713"));
            // Without a name of its own the button would be announced by its text, tick included.
            button->setAccessibleName(action.label);
            button->setAccessibleDescription(QStringLiteral("Current"));
            button->setProperty("currentOption", true);
            button->setStyleSheet(button->styleSheet()
                                  + QStringLiteral("QPushButton { background: "
                                                   "rgba(30, 136, 199, 0.12); }"));
        }
        // Return must never pick an answer that throws something away.
        button->setAutoDefault(false);
        // Push buttons in a QDialog start out auto-default, which lets a focused one answer
        // Return; with that turned off above, just the filled style asks for the default.
        button->setDefault(action.style == DialogActionStyle::filled);
        // The index is captured by value, since the loop is long over when a click arrives.
        connect(button, &QPushButton::clicked, this, [this, index] { choose(index); });
        row->addWidget(button);
        // Kept in request order, one button for each action, so the index from chosen() also finds
        // its button here.
        m_buttons.append(button);
    }
    layout->addLayout(row);
}

void ActionDialog::choose(int index)
{
    // Stored before accept(), whose signals may lead a listener straight to chosen().
    m_chosen = index;
    accept();
}

} // namespace platform::ui
