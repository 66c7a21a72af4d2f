#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>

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

// What a driver list shows of a failed load: the failure's own text form ("Bad state: " and the
// sentence of a state error), not the friendly mapping of transient messages.
QString driverListFailureText(const std::exception_ptr &failure);
// The error card of a driver list with that text.
AsyncStateCard *driverListErrorCard(const QString &text);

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
