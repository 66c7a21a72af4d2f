#pragma once

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// How an office page describes itself: its header (title, subtitle, actions) and its body. Inside
// the office shell it draws only this content; the shell around it draws the frame.
class OfficeScaffold final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeScaffold)

public:
    struct Options
    {
        QString title;
        QString subtitle;
        QList<QWidget *> actions;
        QList<QWidget *> children;
        QWidget *floatingAction = nullptr;
        // The body takes all the height below the header; several children scroll inside it.
        bool fillHeight = false;
        std::optional<QMargins> padding;
        // A page opened from another shows the office back control above its content, in every
        // state of its load, so there is always a way back to where it came from.
        bool showsBack = false;
        // The page's reload, run when the page is come back to (a page opened over it closed),
        // so what was done on that page shows here without pressing refresh.
        std::function<void()> reload;
    };

    explicit OfficeScaffold(Options options, QWidget *parent = nullptr);
    ~OfficeScaffold() override;

    // The scaffold as the whole of the page, edge to edge; made with `scope` as its parent when
    // the shell is to be read from there rather than from where the page is placed later.
    static OfficeScaffold *fill(QWidget *page, Options options, QWidget *scope = nullptr);

    // A header is shown for a title, a subtitle that is not blank, or any action.
    static bool showsHeader(const Options &options);
    static QMargins defaultPadding(bool desktopChrome, bool fillHeight, int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_floatingAction = nullptr;
};

// The title block and actions at the top of an office page.
class OfficeHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeHeader)

public:
    OfficeHeader(const QString &title, const QString &subtitle, const QList<QWidget *> &actions,
                 bool desktop, bool narrow, QWidget *parent = nullptr);
    ~OfficeHeader() override;
};
