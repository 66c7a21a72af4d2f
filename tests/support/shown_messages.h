#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace testsupport {

// Every transient message shown in a window from the record's start, in the order they were shown.
// A message lasts a few seconds; on a loaded machine, or under the sanitizers, one turn of the
// event loop can run longer than that, so a case that looks for the bar itself between turns
// can miss one that came and went. This keeps each text as the bar is shown.
class ShownMessages : public QObject
{
public:
    explicit ShownMessages(QWidget *window);
    ~ShownMessages() override;

    QStringList texts() const { return m_texts; }
    bool contains(const QString &text) const { return m_texts.contains(text); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QStringList m_texts;
};

} // namespace testsupport
