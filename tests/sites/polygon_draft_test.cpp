/*
 * Checks the perimeter editor's draft: a list of vertices, an optional selected index and an
 * optional error line. Operations are called on a const draft and hand back a new one, so they can
 * be chained. Removing points has to keep the index within the list, and which operations clear
 * the error is part of the contract. Saving and the count line both depend on whether the outline
 * is valid.
 */
#include "sites/polygon_draft.h"

#include <gtest/gtest.h>

namespace polygon_draft_test {

// A square of about 30 m a side in Portsmouth, drawn clockwise from the south-west.
QList<GeoCoordinate> draftTestSquare()
{
    // By index: 0 south-west, 1 north-west, 2 north-east, 3 south-east; the expectations below
    // count on this order.
    return {{50.7980, -1.0910}, {50.7983, -1.0910}, {50.7983, -1.0906}, {50.7980, -1.0906}};
}

// The draft starts with an error by default, so that an operation which clears it can be told from
// one that leaves it.
PolygonDraft draftTestWith(QList<GeoCoordinate> vertices, std::optional<int> selected,
                           std::optional<QString> error = QStringLiteral("Earlier refusal."))
{
    return PolygonDraft{std::move(vertices), selected, std::move(error)};
}

TEST(PolygonDraft, EachOperationLeavesTheSelectionAndErrorAsTheEditorShowsThem)
{
    const QList<GeoCoordinate> square = draftTestSquare();
    const QList<GeoCoordinate> three = square.mid(0, 3);
    struct Case
    {
        const char *name;
        PolygonDraft before;
        // A plain function pointer, so the lambdas below cannot capture; each carries its own
        // arguments.
        PolygonDraft (*apply)(const PolygonDraft &);
        qsizetype vertices;
        std::optional<int> selected;
        bool errorKept;
    };
    // Each row ends with the vertex count, the selection and whether the error stays. In the
    // first, index 2 is the third point; undo leaves indexes 0 and 1, so the selection moves to 1.
    // Operations that find nothing to act on keep the error, as do select and deselect, while
    // toggleSelect clears it even though no vertex changes.
    const Case cases[] = {
        {"undo with 3 of 3 selected moves the selection to 2", draftTestWith(three, 2),
         [](const PolygonDraft &d) { return d.undoLast(); }, 2, 1, false},
        {"undo with the first selected keeps it", draftTestWith(three, 0),
         [](const PolygonDraft &d) { return d.undoLast(); }, 2, 0, false},
        {"undo of the only vertex leaves no selection", draftTestWith(three.mid(0, 1), 0),
         [](const PolygonDraft &d) { return d.undoLast(); }, 0, std::nullopt, false},
        {"undo without vertices does nothing", draftTestWith({}, std::nullopt),
         [](const PolygonDraft &d) { return d.undoLast(); }, 0, std::nullopt, true},
        {"a long press removes that vertex whatever was selected", draftTestWith(square, 3),
         [](const PolygonDraft &d) { return d.longPress(1); }, 3, std::nullopt, false},
        {"Clear removes everything", draftTestWith(square, 2),
         [](const PolygonDraft &d) { return d.clear(); }, 0, std::nullopt, false},
        {"adding a point clears the selection", draftTestWith(three, 1),
         [](const PolygonDraft &d) {
             return d.addPoint({50.7983, -1.0906});
         },
         4, std::nullopt, false},
        {"tapping the selected marker clears the selection", draftTestWith(three, 1),
         [](const PolygonDraft &d) { return d.toggleSelect(1); }, 3, std::nullopt, false},
        {"tapping another marker selects it", draftTestWith(three, 1),
         [](const PolygonDraft &d) { return d.toggleSelect(2); }, 3, 2, false},
        {"deleting without a selection does nothing", draftTestWith(three, std::nullopt),
         [](const PolygonDraft &d) { return d.deleteSelected(); }, 3, std::nullopt, true},
        {"deleting the selection removes it", draftTestWith(three, 0),
         [](const PolygonDraft &d) { return d.deleteSelected(); }, 2, std::nullopt, false},
        {"deselecting keeps the error", draftTestWith(three, 0),
         [](const PolygonDraft &d) { return d.deselect(); }, 3, std::nullopt, true},
        {"a drag's start selects and keeps the error", draftTestWith(three, std::nullopt),
         [](const PolygonDraft &d) { return d.select(2); }, 3, 2, true},
        {"nudging without a selection does nothing", draftTestWith(three, std::nullopt),
         [](const PolygonDraft &d) {
             return d.nudgeSelected({5, 5}, 17);
         },
         3, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PolygonDraft after = c.apply(c.before);
        EXPECT_EQ(after.vertices.size(), c.vertices);
        EXPECT_EQ(after.selected, c.selected);
        EXPECT_EQ(after.error.has_value(), c.errorKept);
    }
}

TEST(PolygonDraft, ALongPressRemovesThePressedVertexNotTheSelectedOne)
{
    const QList<GeoCoordinate> square = draftTestSquare();
    const PolygonDraft after = draftTestWith(square, 3).longPress(1);
    EXPECT_EQ(after.vertices, (QList<GeoCoordinate>{square[0], square[2], square[3]}));
}

TEST(PolygonDraft, NudgingMovesOnlyTheSelectedVertexByDegreesPerPixel)
{
    const QList<GeoCoordinate> square = draftTestSquare();
    const PolygonDraft after = draftTestWith(square, 2).nudgeSelected({2, -4}, 18);
    // 262144 is 2^18, so this is the world's 360 degrees over its width in pixels at zoom 18. The
    // movement of -4 is upwards and therefore adds latitude.
    const double step = 360.0 / (256.0 * 262144.0);
    EXPECT_DOUBLE_EQ(after.vertices[2].latitude, square[2].latitude + 4 * step);
    EXPECT_DOUBLE_EQ(after.vertices[2].longitude, square[2].longitude + 2 * step);
    EXPECT_EQ(after.vertices[0], square[0]);
    EXPECT_FALSE(after.error);
}

TEST(PolygonDraft, SavingHandsBackTheVerticesOnlyForAValidPerimeter)
{
    const QList<GeoCoordinate> square = draftTestSquare();
    const PolygonDraft valid{square, std::nullopt, std::nullopt};
    EXPECT_EQ(valid.save().vertices, square);
    EXPECT_EQ(valid.countLine(), QStringLiteral("4 points — perimeter ready to save"));

    const PolygonDraft empty;
    EXPECT_FALSE(empty.save().vertices);
    EXPECT_EQ(empty.save().error,
              QStringLiteral("Add at least 3 boundary points to create a perimeter."));
    EXPECT_EQ(empty.countLine(), QStringLiteral("0 points — add at least 3 points"));

    // A bow tie: the outline crosses itself.
    const PolygonDraft crossing{
        {square[0], square[2], square[1], square[3], square[0]}, std::nullopt, std::nullopt};
    // South-west, north-east, north-west, south-east: the two diagonals become sides and cross.
    // Four points meet the minimum, so the crossing alone is what gets refused.
    const QList<GeoCoordinate> bowTie{square[0], square[2], square[1], square[3]};
    const PolygonDraft bow{bowTie, std::nullopt, std::nullopt};
    EXPECT_EQ(bow.save().error,
              QStringLiteral("The perimeter crosses itself. Adjust the boundary points."));
    // The count line goes by validity and not by the count, so the crossing outline gets the same
    // hint as an empty draft; the reason comes from save.
    EXPECT_EQ(bow.countLine(), QStringLiteral("4 points — add at least 3 points"));
    EXPECT_FALSE(crossing.isValid());
}

TEST(PolygonDraft, TheHelpLineNamesTheSelectedPointFromOne)
{
    EXPECT_EQ(PolygonDraft{}.helpLine(),
              QStringLiteral("Tap the map to add boundary points around your site. Pinch or use "
                             "+/− to zoom."));
    // The first undo leaves three points, and index 2 still fits; the second leaves two, so the
    // index drops to 1, which the line shows as point 2.
    EXPECT_EQ(draftTestWith(draftTestSquare(), 2).undoLast().undoLast().helpLine(),
              QStringLiteral("Point 2 selected — drag it to adjust."));
}

} // namespace polygon_draft_test
