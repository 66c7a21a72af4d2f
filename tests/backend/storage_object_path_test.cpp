/*
 * Checks the rules for building storage object paths out of segments. A table fixes which single
 * segments are accepted, and the two later tests show the same rules applied when segments are
 * joined and when a finished path is checked. Refusals there arrive as ArgumentError rather than
 * as a cleaned-up path.
 */
#include <gtest/gtest.h>

#include "backend/storage_object_path.h"
#include "platform/errors/errors.h"

namespace {

TEST(StorageObjectPath, SegmentsThatCouldShapeThePathAreUnsafe)
{
    struct Case
    {
        const char *name;
        QString segment;
        bool safe;
    };
    // Dots are refused only when they are the whole segment, so "report..v2.pdf" passes while ".."
    // does not. Separators and control characters are refused anywhere in the name.
    const Case cases[] = {
        {"plain file name", QStringLiteral("photo 1.jpg"), true},
        {"accents and symbols", QStringLiteral("Fähre #2 (copy) & more.pdf"), true},
        {"dots inside a name", QStringLiteral("report..v2.pdf"), true},
        {"empty", QString(), false},
        {"dot", QStringLiteral("."), false},
        {"dot dot", QStringLiteral(".."), false},
        {"slash", QStringLiteral("a/b.pdf"), false},
        {"backslash", QStringLiteral("..\\b.pdf"), false},
        {"newline", QStringLiteral("a\nb.pdf"), false},
        {"tab", QStringLiteral("a\tb.pdf"), false},
        {"delete character", QStringLiteral("a") + QChar(0x7f), false},
        {"C1 control", QStringLiteral("a") + QChar(0x85), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StorageObjectPath::isSafeSegment(c.segment), c.safe);
    }
}

TEST(StorageObjectPath, JoinVetsEverySegment)
{
    EXPECT_EQ(StorageObjectPath::join({QStringLiteral("c-1"), QStringLiteral("defects"),
                                       QStringLiteral("d-1"), QStringLiteral("photo.jpg")}),
              QStringLiteral("c-1/defects/d-1/photo.jpg"));
    // This segment fails for its slash, the next one for being exactly "..".
    EXPECT_THROW(StorageObjectPath::join({QStringLiteral("c-1"), QStringLiteral("../x.jpg")}),
                 platform::ArgumentError);
    EXPECT_THROW(StorageObjectPath::join({QStringLiteral("c-1"), QStringLiteral("..")}),
                 platform::ArgumentError);
    // An empty list is an error too, not an empty path.
    EXPECT_THROW(StorageObjectPath::join({}), platform::ArgumentError);
}

TEST(StorageObjectPath, CheckedPathRefusesTraversalAndEmptySegments)
{
    EXPECT_EQ(StorageObjectPath::checked(QStringLiteral("a/b/c.pdf")), QStringLiteral("a/b/c.pdf"));
    EXPECT_THROW(StorageObjectPath::checked(QStringLiteral("a/../c.pdf")), platform::ArgumentError);
    // A leading or trailing slash leaves an empty segment when the path is split, which is refused
    // like "..".
    EXPECT_THROW(StorageObjectPath::checked(QStringLiteral("/a/c.pdf")), platform::ArgumentError);
    EXPECT_THROW(StorageObjectPath::checked(QStringLiteral("a/c.pdf/")), platform::ArgumentError);
}

} // namespace
