#pragma once

#include <QLabel>
#include <QString>

// A label that never cuts its text silently: text that does not fit the width it is given is
// wrapped to at most maxLines lines and the last kept line ends in "…", with the whole text as
// the tooltip (no tooltip while it fits). It asks for the room of its whole text but gives way
// to any width, so a row of fixed controls can squeeze it. Set the text through setFullText;
// text() is what is shown.
class ElidedLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(const QString &text = QString(), int maxLines = 1,
                         QWidget *parent = nullptr);
    ~ElidedLabel() override;

    const QString &fullText() const { return m_fullText; }
    void setFullText(const QString &text);
    int maxLines() const { return m_maxLines; }
    // Whether what is shown is cut.
    bool isElided() const { return m_elided; }

    // The text wrapped at word boundaries to the width in the font and cut to at most maxLines
    // lines, the last kept line ending in "…" when anything was cut (and wasCut set).
    static QString cutToLines(const QString &text, const QFont &font, int width, int maxLines,
                              bool *wasCut = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void recut();
    QString cutTo(int width, bool *wasCut = nullptr) const;

    QString m_fullText;
    int m_maxLines;
    bool m_elided = false;
};
