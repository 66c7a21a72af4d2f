#pragma once

#include <QWidget>

#include "checks/checklist_submission_summary.h"

namespace platform {
class Router;
}

// The summary of a submitted walkaround: result, vehicle, counts and times, all from its route;
// it loads and changes nothing.
class ChecklistSubmissionSummaryView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChecklistSubmissionSummaryView)

public:
    explicit ChecklistSubmissionSummaryView(const ChecklistSubmissionSummaryInput &input,
                                            QWidget *parent = nullptr);
    ~ChecklistSubmissionSummaryView() override;
};

class CheckCompleteScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckCompleteScreen)

public:
    CheckCompleteScreen(platform::Router &router, const ChecklistSubmissionSummaryInput &input,
                        QWidget *parent = nullptr);
    ~CheckCompleteScreen() override;
};
