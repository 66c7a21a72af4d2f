#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_note.h"
#include "platform/async/made_on_use.h"

class DriverNoteService;
class OfficeRecordPage;

// "/office/driver-notes": the company's note counts, a filter card (category, search, counts by
// category) and the matching notes. Every filter change loads the counts and the list again.
class OfficeDriverNotesDashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverNotesDashboardScreen)

public:
    explicit OfficeDriverNotesDashboardScreen(QWidget *parent = nullptr);
    ~OfficeDriverNotesDashboardScreen() override;

    const std::optional<DriverNoteStatus> &statusFilter() const { return m_status; }
    const std::optional<QString> &categoryFilter() const { return m_categoryId; }
    bool isLoading() const { return m_summaryLoading || m_listLoading; }
    const QList<DriverNote> &notes() const { return m_notes; }

    void selectCategory(std::optional<QString> categoryId);

Q_SIGNALS:
    // Both loads of the latest reload have finished.
    void loadSettled();

private:
    void reload();
    void render();
    QWidget *kpiRow();
    QWidget *filterCard();
    QWidget *listArea();

    platform::MadeOnUse<DriverNoteService> m_service;
    std::optional<DriverNoteStatus> m_status;
    std::optional<QString> m_categoryId;
    QList<DriverNoteCategory> m_categories;
    QString m_search;
    bool m_summaryLoading = true;
    bool m_listLoading = true;
    std::optional<DriverNotesDashboardSummary> m_summary;
    std::optional<QString> m_summaryFailure;
    QList<DriverNote> m_notes;
    std::optional<QString> m_listFailure;
    OfficeRecordPage *m_frame = nullptr;
};
