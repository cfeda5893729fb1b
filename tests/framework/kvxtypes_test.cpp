// The framework's published enumerations: read and written by name, in the ordinals that stored
// settings and the picture tables rely on.

#include "framework/base/KvxCtrl32Global.h"
#include "framework/controls/KvxButtonKindType.h"
#include "framework/shell/KvxWindows.h"
#include "platform/rtl/PropertyAccess.h"

#include <QMetaEnum>
#include <gtest/gtest.h>

// Checks the enumerations through Qt's meta-object and through property access by text, one test
// for each road.
TEST(KvxTypes, ButtonKindsKeepTheirOrdinalsAndNames)
{
    const QMetaEnum kinds = QMetaEnum::fromType<TKvxButtonKind>();
    ASSERT_EQ(kinds.keyCount(), KvxButtonKindCount);
    struct Case
    {
        int ordinal;
        const char *name;
    };
    // A kind inserted after 23 that moves the later ones up by one leaves mkNorvik passing and
    // fails mkClock at 89.
    for (const Case c : {Case{0, "mkFirst"},
                         {12, "mkCustom"},
                         {23, "mkNorvik"},
                         {89, "mkClock"},
                         {107, "mkX1"},
                         {108, "mkPrint1"},
                         {278, "mkSAFT"}}) {
        // An ordinal without a name gives a null pointer, which this comparison reports as a
        // mismatch instead of reading it.
        EXPECT_STREQ(kinds.valueToKey(c.ordinal), c.name) << c.ordinal;
        EXPECT_EQ(kinds.keyToValue(c.name), c.ordinal) << c.name;
    }
}

TEST(KvxTypes, ModuleKindIsAPropertyByName)
{
    TKvxMainWnd wnd(nullptr);
    SetEnumProp(&wnd, QStringLiteral("Kind"), QStringLiteral("mService"));
    // The typed getter shows that the text became the enumerator; the text read back alone could
    // be a mere echo.
    EXPECT_EQ(wnd.Kind(), mService);
    EXPECT_EQ(GetEnumProp(&wnd, QStringLiteral("Kind")), QStringLiteral("mService"));
}
