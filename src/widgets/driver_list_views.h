#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

#include "widgets/driver_page_frame.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class AsyncStateCard;

// The card of equal-width filter pills of the driver lists, one row per list of labels. The
// selected pill is filled brand blue with a white bold label, the others clear with a grey one.
class DriverFilterPillCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverFilterPillCard)

public:
    // Pills are numbered across the rows in order; each is named its label's letters in lower
    // camel case followed by "Pill" ("upcomingPill").
    DriverFilterPillCard(const QList<QStringList> &rows, int selected, QWidget *parent = nullptr);
    ~DriverFilterPillCard() override;

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    QList<QPushButton *> pills() const { return m_pills; }

    static QString pillName(const QString &label);

Q_SIGNALS:
    // A pill other than the selected one was chosen; the card does not select it itself.
    void chosen(int index);

private:
    void restyle();

    QList<QPushButton *> m_pills;
    int m_selected = 0;
};

// A single-choice row of joined segments in the driver segmented style: the selected one filled
// pale brand blue, with no tick. Each segment is named its label's letters in lower camel case
// followed by "Segment" ("myChecksSegment").
class DriverSegmentedControl final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverSegmentedControl)

public:
    DriverSegmentedControl(const QStringList &labels, int selected, QWidget *parent = nullptr);
    ~DriverSegmentedControl() override;

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    QList<QPushButton *> segments() const { return m_segments; }

    static QString segmentName(const QString &label);

Q_SIGNALS:
    // A segment other than the selected one was chosen; the control does not select it itself.
    void chosen(int index);

private:
    void restyle();

    QList<QPushButton *> m_segments;
    int m_selected = 0;
};

// What a driver list shows of a failed load: the failure's own text form ("Bad state: " and the
// sentence of a state error), not the friendly mapping of transient messages.
QString driverListFailureText(const std::exception_ptr &failure);
// The error card of a driver list with that text.
AsyncStateCard *driverListErrorCard(const QString &text);
// The card of a driver list with nothing to list, named "emptyCard".
AsyncStateCard *driverListEmptyCard(const QString &icon, const QString &text);
// Lays in the column the card that stands for a driver page's content while it cannot be shown:
// the loading card while loading, else the error card of a failure. False when the page has
// neither and lays its content.
bool driverStateShown(QVBoxLayout *column, bool loading, const QString &loadingText,
                      const std::optional<QString> &failure);

// The header of a driver list: a headline over a subtitle; while loading only the subtitle.
class DriverListHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverListHeader)

public:
    explicit DriverListHeader(QWidget *parent = nullptr);
    ~DriverListHeader() override;

    // An empty headline hides it, though its line stays.
    void setTexts(const QString &headline, const QString &subtitle);
    QString headline() const;
    QString subtitle() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The header never gets shorter at one width: the filter pills below it would move up
    // under the finger each time a shorter headline replaced one that wrapped.
    void holdHeight();

    QLabel *m_headline = nullptr;
    QLabel *m_subtitle = nullptr;
    int m_heldWidth = -1;
    int m_heldHeight = 0;
};

// The scaffold of a driver list page: the page frame (its back control, the refresh action, F5,
// a pull and a return to the page reloading), the list header and the filter pills where the
// page has them, and below them one state at a time, drawn anew by each render of the page: the
// loading card, the failure (with a retry where asked), the empty card, or the rows. It runs the
// page's loads (DriverPageLoader). The page renders by setting the header's texts and calling
// showState, then laying its rows where that asks for them.
class DriverListPage final : public DriverPageLoader
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverListPage)

public:
    struct Options
    {
        QString title;
        QString loadingText;
        QString emptyIcon;
        // The page's own render.
        std::function<void()> render;
        // The back control's action; none: no back control.
        std::function<void()> back;
        // The bar's refresh action and the retry's; none: neither.
        std::function<void()> refresh;
        // Off: the retry only, no refresh action in the bar.
        bool refreshInBar = true;
        // What F5, a pull and a return to the page run; none: they do nothing.
        std::function<QCoro::Task<>()> reload;
        // The headline over a subtitle above the list.
        bool header = true;
        // Where a flat "Retry" stands under the failure card; none: no retry.
        std::optional<Qt::Alignment> retry;
        // The state column's spacing and the room kept below it.
        int spacing = 12;
        int bottomMargin = 0;
    };

    DriverListPage(QWidget *page, Options options);
    ~DriverListPage() override;

    // Null for a page without one.
    DriverListHeader *header() const { return m_header; }
    // The pills under what the column holds so far; chosen tells of another pill's choice.
    DriverFilterPillCard *addFilters(const QStringList &labels, int selected,
                                     std::function<void(int)> chosen);
    // Draws the state anew: loading, then the failure of the last load, then, loaded, the empty
    // card with emptyText when there is nothing to list. Null in those; else the fresh column the
    // rows go in.
    QVBoxLayout *showState(bool empty, const QString &emptyText = QString());

private:
    Options m_options;
    DriverListHeader *m_header = nullptr;
};
