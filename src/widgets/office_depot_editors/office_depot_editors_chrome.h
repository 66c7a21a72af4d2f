#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "attendance/location_service.h"
#include "widgets/tile_map_view.h"

namespace platform::ui {
class Dialogs;
}

class OfficeOverlayPage;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The building blocks every depot, shape and zone editor page shares, so they look alike.

// What every depot, shape and zone editor page is opened with besides its data, replaceable for
// tests; the pages' options take it in.
struct OfficeDepotEditorsServices
{
    // None: the default location service of this build, made for each fix.
    std::function<std::unique_ptr<LocationService>()> locationService;
    // The maps' tile source; none takes the default.
    TileMapView::Options map;
    // What asks before Back throws edits away; none: the real dialogs over the page's window.
    platform::ui::Dialogs *dialogs = nullptr;
};

// The background of the editor pages: pale blue at 55 % over white.
QColor officeDepotEditorsWorkspace();

// A white card whose top strip holds the title (and the subtitle under it, when given), a thin
// line, then the child with the padding.
class OfficeDepotEditorsSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDepotEditorsSection)

public:
    OfficeDepotEditorsSection(const QString &title, const QString &subtitle, QWidget *child,
                              QMargins childPadding = {}, QWidget *parent = nullptr);
    ~OfficeDepotEditorsSection() override;
};

// The same white card around the child.
QWidget *officeDepotEditorsSurface(QWidget *child, QMargins padding = {});

// The scrolling column an editor page lays its sections in: a transparent scroll area filling
// the page's own layout (made here), holding a content widget with the editors' margins. Returns
// the content's layout; the page's outer layout is the page's layout().
QVBoxLayout *officeDepotEditorsScrollColumn(QWidget *page, const QString &scrollName,
                                            const QString &contentName);

// A flat square icon button with its name as tooltip, as the editors' zone rows and map tools
// use.
QToolButton *officeDepotEditorsIconButton(const QString &icon, const QString &name,
                                          const char *objectName, const QColor &colour, int side);

// One fix from the editor's location service (the test's, or the device's when none), as
// precise as 250 m within 8 s.
QCoro::Task<LocationResult>
officeDepotEditorsLocate(std::function<std::unique_ptr<LocationService>()> serviceFactory);

// A titled switch; without a change handler the switch is disabled and the title light grey.
class OfficeDepotEditorsSwitchRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDepotEditorsSwitchRow)

public:
    struct Options
    {
        QString title;
        QString subtitle;
        bool value = false;
        std::function<void(bool)> onChanged;
        bool divider = false;
        bool roomy = false;
    };

    explicit OfficeDepotEditorsSwitchRow(Options options, QWidget *parent = nullptr);
    ~OfficeDepotEditorsSwitchRow() override;

    QCheckBox *toggle() const { return m_toggle; }

private:
    QCheckBox *m_toggle;
};

// A card with an optional icon in the accent blue before the text; pale blue when highlighted.
QWidget *officeDepotEditorsNotice(const QString &text, const QString &icon = QString(),
                                  bool highlighted = false);

// A labelled text field of the editors: the label above, the hint under it when given and room
// for the field's message. The field is the holder's child named by the caller.
class OfficeDepotEditorField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDepotEditorField)

public:
    OfficeDepotEditorField(const QString &label, const QString &text,
                           const QString &helperText = QString(), QWidget *parent = nullptr);
    ~OfficeDepotEditorField() override;

    QLineEdit *edit() const { return m_edit; }
    // Shows the message under the field (in red), or hides it for an empty one.
    void setError(const QString &message);
    QString error() const;

private:
    QLineEdit *m_edit;
    class QLabel *m_error;
};
