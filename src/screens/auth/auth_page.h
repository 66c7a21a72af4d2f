#pragma once

#include <QColor>
#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "app/target_platform.h"

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// The white card around a sign-in form, with a thin light-blue border.
class AuthFormSurface final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthFormSurface)

public:
    explicit AuthFormSurface(QWidget *parent = nullptr);
    ~AuthFormSurface() override;

    // Where the form's rows go.
    QVBoxLayout *body() const { return m_body; }

private:
    QVBoxLayout *m_body;
};

// The back control above a sign-in form: a muted text button with a back arrow.
class AuthBackButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthBackButton)

public:
    explicit AuthBackButton(const QString &label, QWidget *parent = nullptr);
    ~AuthBackButton() override;
};

// The frame of every page before work starts: the brand panel beside (desktop chrome) or above
// the narrow form column, with an optional back control over the content and an optional
// trailing element under it. With desktop chrome the frame is never narrower than 900 and the
// page scrolls sideways instead.
class AuthPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthPage)

public:
    static constexpr int desktopFrameMinWidth = 900;
    static constexpr int desktopFrameMaxWidth = 1280;

    // The page background, the office workspace's tint.
    static QColor workspace();
    // The form column's width limit for the layout: 540 with desktop chrome, 480 for the
    // compact phone measure, 520 otherwise.
    static int contentWidthLimit(bool desktopChrome, bool compactPhone);
    // The compact phone measure: a phone build's layout without desktop chrome. The desktop
    // build never uses it.
    static bool usesCompactPhoneMeasure(bool desktopChrome, TargetPlatform platform);
    // Filled and outlined buttons are at least this high.
    static int buttonMinHeight(bool compactPhone);

    // The page takes the widgets over; back and trailing may be null.
    AuthPage(QWidget *back, QWidget *content, QWidget *trailing, QWidget *parent = nullptr,
             TargetPlatform platform = buildTargetPlatform());
    ~AuthPage() override;

    bool isDesktopChrome() const { return m_desktopChrome; }
    // The frame that holds the brand panel and the form (desktop chrome only).
    QWidget *desktopFrame() const { return m_desktopFrame; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyChrome(bool desktop);

    TargetPlatform m_platform;
    bool m_desktopChrome = false;
    bool m_chromeSet = false;
    QStackedLayout *m_stack;
    QWidget *m_column;
    QWidget *m_compactColumn = nullptr;
    QScrollArea *m_desktopScroll;
    QWidget *m_desktopFrame;
    QVBoxLayout *m_desktopColumnSlot;
    QScrollArea *m_compactScroll;
    QVBoxLayout *m_compactColumnSlot;
};
