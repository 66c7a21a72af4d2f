#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle.h"
#include "platform/ui/dialogs.h"
#include "widgets/defect_photo_picker.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class DriverPageFrame;
class DriverPageLoader;
class DriverPremiumCtaButton;
class FieldMessage;

namespace platform {
class Router;
}

// A driver's defect report outside a check: vehicle, category, description, notes and up to
// three photos. A copy stays on the device while it is sent; an unchanged report retries under
// the id of its first attempt.
class DriverReportDefectScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverReportDefectScreen)

public:
    DriverReportDefectScreen(platform::Router &router, QString vehicleId, QString registration,
                             bool lockVehicle, QWidget *parent = nullptr);
    ~DriverReportDefectScreen() override;

    bool isLoading() const;
    bool isSubmitting() const { return m_submitting; }
    QList<QByteArray> photos() const { return m_photos; }

private:
    QCoro::Task<> load();
    QCoro::Task<> pickPhotos();
    QCoro::Task<> submit();
    void render();
    void showPhotoState();
    void showMessage(const QString &text);

    platform::Router &m_router;
    QString m_registration;
    bool m_lockVehicle = false;
    std::optional<QString> m_selectedVehicleId;
    QList<Vehicle> m_vehicles;
    bool m_submitting = false;
    QList<QByteArray> m_photos;
    // The report the last attempt sent and when it was first tried.
    QString m_attemptKey;
    qint64 m_firstAttemptMs = 0;

    platform::ui::WidgetDialogs m_dialogs;
    DefectPhotoPicker m_picker;
    DriverPageLoader *m_loader = nullptr;
    DriverPageFrame *m_frame = nullptr;
    QComboBox *m_vehicle = nullptr;
    FieldMessage *m_vehicleError = nullptr;
    QComboBox *m_category = nullptr;
    QPlainTextEdit *m_description = nullptr;
    FieldMessage *m_descriptionError = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QPushButton *m_photoButton = nullptr;
    QPushButton *m_removePhotos = nullptr;
    DriverPremiumCtaButton *m_submit = nullptr;
};
