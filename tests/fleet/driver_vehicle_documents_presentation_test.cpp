/*
 * Checks how a vehicle's documents are gathered under type headings and which text names the
 * vehicle. The documents are built in memory, and the groups are turned into plain lines so that a
 * whole result can be compared at once.
 */
#include <gtest/gtest.h>

#include "fleet/driver_vehicle_documents_presentation.h"

namespace driver_vehicle_documents_presentation_test {

namespace {

// An empty type stands for a document without a type name. The vehicle id is set so that the
// fallback for a missing registration has something to show.
VehicleDocument paper(const char *title, std::optional<QString> type)
{
    VehicleDocument document;
    document.title = QString::fromUtf8(title);
    document.documentTypeName = std::move(type);
    document.vehicleId = QStringLiteral("v1");
    return document;
}

// One line per group, as in "Insurance: Policy, Green card", so a single comparison covers
// headings, group order and the order inside each group.
QStringList groupLines(const QList<DriverVehicleDocumentsPresentation::Group> &groups)
{
    QStringList lines;
    for (const auto &group : groups) {
        QStringList titles;
        for (const VehicleDocument &document : group.documents)
            titles.append(document.title);
        lines.append(group.name + QStringLiteral(": ") + titles.join(QStringLiteral(", ")));
    }
    return lines;
}

} // namespace

TEST(DriverVehicleDocumentsPresentation, GroupsFollowTheirFirstDocumentAndKeepTheLoadedOrder)
{
    // In the first row Green card joins Insurance although MOT came between them. In the second, a
    // missing type and a blank one both become Documents and merge with a real type of that name.
    const struct
    {
        const char *name;
        QList<VehicleDocument> documents;
        QStringList lines;
    } cases[] = {
        {"A B A",
         {paper("Policy", QStringLiteral("Insurance")), paper("Cert", QStringLiteral("MOT")),
          paper("Green card", QStringLiteral("Insurance"))},
         {"Insurance: Policy, Green card", "MOT: Cert"}},
        {"untyped joins a type named Documents",
         {paper("Loose", std::nullopt), paper("Log book", QStringLiteral("Documents")),
          paper("Blank", QStringLiteral(" "))},
         {"Documents: Loose, Log book, Blank"}},
        {"none", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(groupLines(DriverVehicleDocumentsPresentation::groups(c.documents)), c.lines);
    }
}

TEST(DriverVehicleDocumentsPresentation, AVehicleWithoutRegistrationShowsItsId)
{
    VehicleDocument document = paper("Policy", std::nullopt);
    EXPECT_EQ(DriverVehicleDocumentsPresentation::vehicleLine(document), QStringLiteral("v1"));
    document.vehicleRegistration = QStringLiteral("AB12 CDE");
    EXPECT_EQ(DriverVehicleDocumentsPresentation::vehicleLine(document),
              QStringLiteral("AB12 CDE"));
}

} // namespace driver_vehicle_documents_presentation_test
