/*
 * Translates channels and delivery states between enums and wire texts, and reads the backend's
 * answers about test messages. Channels are looked up in both directions, delivery states from
 * text only. Both fromMap functions read the channel through channelAt but treat a missing one
 * differently: the result takes the requested channel, the status leaves it empty.
 */
#include "comms/notification_test.h"

#include "backend/wire_value_table.h"
#include "comms/result_map_fields.h"

namespace {

// Serves both name() and maybeParse(), so a new channel needs just one row here to be written and
// recognised.
constexpr WireValue<NotificationChannel> kNotificationChannelWire[] = {
    {NotificationChannel::push, "push"},
    {NotificationChannel::email, "email"},
    {NotificationChannel::sms, "sms"},
};

// Read only; queued is any text not listed.
constexpr WireValue<NotificationDeliveryStatus> kNotificationDeliveryStatusWire[] = {
    {NotificationDeliveryStatus::sent, "sent"},
    {NotificationDeliveryStatus::failed, "failed"},
    {NotificationDeliveryStatus::stillQueued, "still_queued"},
};

} // namespace

namespace NotificationChannelX {

QString name(NotificationChannel channel)
{
    return wireTableText(kNotificationChannelWire, channel);
}

std::optional<NotificationChannel> maybeParse(const QString &text)
{
    return wireTableMatch(kNotificationChannelWire, text);
}

} // namespace NotificationChannelX

// An unlisted text is no error: "delivered" would give queued, so a state the backend adds later
// shows as still waiting until it has a row in the table.
NotificationDeliveryStatus notificationDeliveryStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kNotificationDeliveryStatusWire, text)
        .value_or(NotificationDeliveryStatus::queued);
}

namespace {

// No channel text and a text outside the table both give none, so callers cannot tell the two
// cases apart.
std::optional<NotificationChannel> channelAt(const Json &object)
{
    const std::optional<QString> text = ResultMapFields::textForm(object, "channel");
    if (!text)
        return std::nullopt;
    return NotificationChannelX::maybeParse(*text);
}

} // namespace

NotificationTestResult NotificationTestResult::fromMap(const Json &object,
                                                       NotificationChannel requested)
{
    using namespace ResultMapFields;
    NotificationTestResult result;
    result.accepted = isTrue(object, "accepted");
    // With push requested, an answer of "email" gives email, while "fax" or no channel gives push.
    result.channel = channelAt(object).value_or(requested);
    result.message
        = textForm(object, "message").value_or(QStringLiteral("Test notification failed."));
    result.destinationMasked = textForm(object, "destination_masked");
    result.outboxId = textForm(object, "outbox_id");
    return result;
}

NotificationTestStatus NotificationTestStatus::queued()
{
    // Relies on the member initialisers of the struct: status starts as queued and the other
    // fields start empty, so a new initial status there would change this result as well.
    return NotificationTestStatus{};
}

NotificationTestStatus NotificationTestStatus::stillQueued()
{
    NotificationTestStatus status;
    status.status = NotificationDeliveryStatus::stillQueued;
    return status;
}

NotificationTestStatus NotificationTestStatus::fromMap(const Json &object)
{
    using namespace ResultMapFields;
    NotificationTestStatus status;
    status.status = notificationDeliveryStatusFromString(textForm(object, "status"));
    // The optional texts stay unset when the key is missing, which keeps "not given" apart from an
    // empty text.
    status.failureMessage = textForm(object, "failure_message");
    status.channel = channelAt(object);
    status.outboxId = textForm(object, "outbox_id");
    status.destinationMasked = textForm(object, "destination_masked");
    status.providerMessageId = textForm(object, "provider_message_id");
    status.failureCode = textForm(object, "failure_code");
    // A missing or unreadable time leaves the field unset and does not fail the read.
    status.createdAt = lenientDateTime(object, "created_at");
    status.completedAt = lenientDateTime(object, "completed_at");
    return status;
}
