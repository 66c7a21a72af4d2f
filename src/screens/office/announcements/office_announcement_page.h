#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class AnnouncementService;
class QPushButton;
class QVBoxLayout;

namespace platform {
class Router;
}

// What every announcement page shares: its own announcement facade, made on first use, the
// office scaffold its content is swapped into, and the navigation it does. Without a router
// (a page shown on its own) navigation goes through the office navigation handler.
class OfficeAnnouncementPage : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAnnouncementPage)

public:
    ~OfficeAnnouncementPage() override;

    QWidget *content() const { return m_content; }

Q_SIGNALS:
    // New content is in place (a loading view, a failure, the loaded page).
    void contentChanged(QWidget *content);

protected:
    OfficeAnnouncementPage(platform::Router *router, QWidget *parent);

    AnnouncementService &service();
    // Shows the content in place of what was shown; the old content goes on the next turn, so a
    // handler of one of its own controls may call this.
    void setContent(QWidget *content);
    void push(const QString &location);
    void replace(const QString &location);
    // The desktop build always takes the wide layout.
    bool wideLayout() const;

private:
    std::unique_ptr<AnnouncementService> m_service;
    QPointer<platform::Router> m_router;
    QVBoxLayout *m_holder;
    QWidget *m_content = nullptr;
};

// A push button of the theme: filled, or "text" / "outlined" by variant, with an optional icon;
// compact ones are shorter, as header actions are.
QPushButton *officeAnnouncementButton(const QString &text, const QString &objectName,
                                      const char *variant = nullptr, const QString &icon = {},
                                      bool compact = false);

// A whole table row or list row that opens something: a flat button that tints under the pointer.
class OfficeAnnouncementTapRow final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeAnnouncementTapRow)

public:
    explicit OfficeAnnouncementTapRow(QWidget *parent = nullptr);
    ~OfficeAnnouncementTapRow() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};
