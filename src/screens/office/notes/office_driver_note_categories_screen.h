#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class DriverNoteService;
class OfficeRecordPage;

// One entry of the categories or types list, as the twin pages show it.
struct OfficeDriverNoteCatalogEntry
{
    QString name;
    QString key;
    QString colourHex;
    bool isBuiltin = false;
    bool active = true;
};

// The twin pages of the company's note categories and note types: every entry, built-in or
// custom, active or not, and an add button that makes a custom one from a name. A refused add
// changes nothing here and goes to the app's failure handling, which shows its sentence.
class OfficeDriverNoteCatalogScreen : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverNoteCatalogScreen)

public:
    enum class Kind { categories, types };

    ~OfficeDriverNoteCatalogScreen() override;

    Kind kind() const { return m_kind; }
    bool isLoading() const;
    const QList<OfficeDriverNoteCatalogEntry> &entries() const { return m_entries; }

Q_SIGNALS:
    void loadSettled();
    // An add ended: nothing sent, refused, or saved (then before its reload lands).
    void addSettled();

protected:
    OfficeDriverNoteCatalogScreen(Kind kind, QWidget *parent);

private:
    QCoro::Task<> add();
    void reload();
    void render();

    Kind m_kind;
    std::shared_ptr<DriverNoteService> m_service;
    QList<OfficeDriverNoteCatalogEntry> m_entries;
    OfficeRecordPage *m_frame = nullptr;
};

// "/office/driver-notes/categories".
class OfficeDriverNoteCategoriesScreen final : public OfficeDriverNoteCatalogScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverNoteCategoriesScreen)

public:
    explicit OfficeDriverNoteCategoriesScreen(QWidget *parent = nullptr);
    ~OfficeDriverNoteCategoriesScreen() override;
};

// "/office/driver-notes/types".
class OfficeDriverNoteTypesScreen final : public OfficeDriverNoteCatalogScreen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverNoteTypesScreen)

public:
    explicit OfficeDriverNoteTypesScreen(QWidget *parent = nullptr);
    ~OfficeDriverNoteTypesScreen() override;
};
